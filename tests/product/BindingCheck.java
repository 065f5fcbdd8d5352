import com.nuvaris.audio.Vemo;

/** Drives every native method. Arguments: the designed song, a song of ten minutes, one of 45 s, and no song. */
public class BindingCheck {
    private static final Vemo vemo = new Vemo();

    public static void main(String[] args) throws InterruptedException {
        checkNothingOpen();
        expect(vemo.init(null, 0), -3);
        expect(vemo.init(args[3], 2), -3);
        checkNothingOpen();

        expect(vemo.init(args[0], 1), 0);
        expect(vemo.init(args[0], 0), -1);
        expect(vemo.get_stat(), Vemo.STATE_READY);
        expect(vemo.is_extractable(), 1);
        expect(vemo.get_info(), -1);
        expect(vemo.quit(), 0);
        analyse(48600, 150000);

        expect(vemo.init(args[1], 2), 0);
        analyse(20, 480000);

        expect(vemo.init(args[2], 0), 0);
        expect(vemo.is_extractable(), 0);
        analyse(0, 45000);

        // The analysis takes milliseconds, so a quit can come too late.
        for (int tries = 1; !isCancelledFromAnotherThread(args[1]); ++tries) expect(tries < 200 ? 1 : 0, 1);
        checkNothingOpen();
        System.out.println("done");
    }

    private static void checkNothingOpen() {
        long[] results = {vemo.extract(), vemo.get_stat(), vemo.get_info(), vemo.get_infoex(), vemo.quit(), vemo.deinit()};
        for (long result : results) expect(result, -1);
        expect(vemo.is_extractable(), 0);
    }

    private static void analyse(long highlight, long duration) throws InterruptedException {
        expect(vemo.extract(), 0);
        expect(vemo.extract(), -1);
        while (vemo.get_stat() == Vemo.STATE_EXTRACTING) Thread.sleep(1);
        expect(vemo.get_stat(), Vemo.STATE_FINISHED);
        expect(vemo.get_info(), highlight);
        expect(vemo.get_infoex(), duration);
        expect(vemo.deinit(), 0);
    }

    private static boolean isCancelledFromAnotherThread(String path) throws InterruptedException {
        expect(vemo.init(path, 0), 0);
        Thread other = new Thread(() -> {
            while (vemo.get_stat() == Vemo.STATE_READY) Thread.yield();
            expect(vemo.quit(), 0);
        });
        other.start();
        expect(vemo.extract(), 0);
        other.join();
        boolean cancelled = vemo.get_stat() == Vemo.STATE_FAILED;
        expect(vemo.get_info(), cancelled ? -1 : 20);
        expect(vemo.deinit(), 0);
        return cancelled;
    }

    private static void expect(long actual, long expected) {
        if (actual == expected) return;
        new AssertionError(actual + " instead of " + expected).printStackTrace();
        System.exit(1);
    }
}
