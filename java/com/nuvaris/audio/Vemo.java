package com.nuvaris.audio;

/**
 * Finds the highlight of a song: the time at which the music rises into a loud, sustained passage.
 *
 * <p>One song is open at a time in a process, whichever instance opened it. Call {@link #init}, then
 * {@link #extract}, poll {@link #get_stat} until the analysis has ended, read {@link #get_info}, and
 * call {@link #deinit}. Any thread may call {@link #quit}; no call may overlap {@link #deinit}.
 */
public final class Vemo {
    /** The mode to pass to {@link #init}. */
    public static final int MODE_FAST = 0;

    /** A song is open and its analysis has not been started. */
    public static final int STATE_READY = 1;
    /** The analysis is running. */
    public static final int STATE_EXTRACTING = 2;
    /** The result can be read. */
    public static final int STATE_FINISHED = 5;
    /** The analysis was cancelled, or could not be started. */
    public static final int STATE_FAILED = 6;

    static {
        System.loadLibrary("vemo");
    }

    /** Opens a song. Returns 0, -1 when one is open already, or -3 when the file is refused. */
    public native int init(String path, int mode);

    /** Returns 1 when the open song is ready and longer than 60 s, else 0. */
    public native int is_extractable();

    /** Starts the analysis in the background. Returns 0, or -1 unless a song is ready. */
    public native int extract();

    /** Returns one of the {@code STATE_} values, or -1 when no song is open. */
    public native int get_stat();

    /**
     * Returns the start of the highlight in milliseconds. It is 0 for a song of 60 s or less and for a
     * damaged one, and -1 unless the analysis has finished and measured some audio.
     */
    public native long get_info();

    /** Returns the milliseconds of audio analysed, at most 480,000; -1 unless the analysis has finished. */
    public native long get_infoex();

    /** Cancels the analysis and waits until it has stopped. Returns 0, or -1 when no song is open. */
    public native int quit();

    /** Cancels a running analysis and closes the song. Returns 0, or -1 when no song is open. */
    public native int deinit();
}
