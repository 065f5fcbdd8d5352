"""Sets Vemo against ffmpeg on one song in each format and prints a table. Run by ./dev bench [ROW...].

Times are ratios of medians over runs made in turns, with ffmpeg's start-up taken off. The count of ARM instructions
needs a counter (VEMO_ARM_COUNTER) that runs a program under qemu-arm and ends with "instructions: N".
"""
import os
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

SONG = "/usr/share/scummvm/drascula/audio/track2.ogg"
FOLDER = Path("build/bench")
VECTORS = Path(os.environ["VEMO_TEST_VECTORS"])
COUNTER = Path(os.environ.get("VEMO_ARM_COUNTER", VECTORS.parent / "tools/count-arm-instructions"))
RUNS = 15


@dataclass
class Row:
    name: str
    file: str
    options: str  # with which ffmpeg makes the file
    arm_ffmpeg: float  # million instructions per second of audio that Debian's ARM ffmpeg 5.1 needs
    vector: str = ""  # the input, where no encoder is at hand; otherwise the song
    repeats: int = 0  # of that input
    decode_options: tuple | None = None  # to measure vemo-decode instead of vemo-highlight
    packets: int = 0  # to take from a vector that ends in a cut packet
    packet_ms: float = 0  # to time the packets anew, where repeating them puts their times wrong


ROWS = [
    Row("WAV", "song.wav", "-c:a pcm_s16le", 2.6),
    Row("MP3", "song.mp3", "-b:a 192k", 13.3),
    Row("AAC", "song.aac", "-b:a 192k", 7.3),
    Row("M4A", "song.m4a", "-b:a 192k", 7.3),
    Row("HE-AAC v2", "he-v2.aac", "-c copy", 14.6, vector="aac/ps-tones.aac", repeats=29, decode_options=("--sbr",)),
    Row("FLAC", "song.flac", "-sample_fmt s16", 11.1),
    Row("Vorbis", "song.ogg", "-c:a libvorbis -q:a 5", 11.1),
    Row("WMA", "song.wma", "-c:a wmav2 -b:a 128k", 6.4),
    Row("Pro", "pro.wma", "-c copy", 10.1, vector="wmapro/pro-48k-stereo-24bit-cut.wma", repeats=35, packets=5,
        packet_ms=375.5),
    Row("Lossless", "lossless.wma", "-c copy", 109.4, vector="wmapro/lossless-44k-16bit-music-cut.wma", repeats=7,
        packets=78),
]


def convert(source, path, options, repeats=0):
    subprocess.run(["ffmpeg", "-nostdin", "-y", "-v", "error", "-stream_loop", str(repeats), "-i", source,
                    *options.split(), path], check=True)
    return path


def make_input(row):
    path = FOLDER / row.file
    if not path.exists():
        FOLDER.mkdir(parents=True, exist_ok=True)
        source = VECTORS / row.vector if row.vector else SONG
        if row.packets:
            source = convert(source, path.with_name("once-" + path.name), f"-c copy -frames:a {row.packets}")
        made = convert(source, path.with_name("partial-" + path.name), row.options, row.repeats)
        if row.packet_ms:
            made = convert(made, path.with_name("timed-" + path.name), f"-c copy -bsf:a setts=ts=N*{row.packet_ms}")
        made.rename(path)
    return str(path)


def vemo_command(row, path, preset):
    if row.decode_options is None:
        return [f"build/{preset}/bin/vemo-highlight", path]
    return [f"build/{preset}/bin/vemo-decode", *row.decode_options, path, "/dev/null"]


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True)


def seconds_of_audio(row, path):
    fields = run(vemo_command(row, path, "release")).stdout.split()
    return int(fields[1]) / 1000 if row.decode_options is None else int(fields[3]) / int(fields[0])


def wall_and_cpu(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, process.returncode, usage = os.wait4(process.pid, 0)
    if process.returncode:
        sys.exit(f"Failed: {' '.join(command)}")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def time_ratios(row, path):
    ffmpeg = ["ffmpeg", "-nostdin", "-y", "-v", "fatal", "-threads", "1", "-i", path, "-f", "s16le"]
    commands = [vemo_command(row, path, "release"), [*ffmpeg, "/dev/null"], [*ffmpeg, "-t", "0.1", "/dev/null"]]
    turns = [[wall_and_cpu(command) for command in commands] for _ in range(RUNS)]
    for clock in range(2):
        ours, theirs, start_up = (statistics.median(turn[i][clock] for turn in turns) for i in range(3))
        yield ours / (theirs - start_up)


def peak_megabytes(row, path):
    return int(run(["/usr/bin/time", "-f", "%M", *vemo_command(row, path, "release")]).stderr.split()[-1]) / 1024


def arm_cells(row, path):
    if not COUNTER.exists():
        return ["-", "-"]
    count = int(run([COUNTER, *vemo_command(row, path, "arm")]).stderr.split()[-1])
    rate = count / 1e6 / seconds_of_audio(row, path)
    return [f"{rate:.2f}", f"{rate / row.arm_ffmpeg:.2f}"]


def print_cells(cells):
    print("| " + " | ".join(cells) + " |", flush=True)


def main(names):
    headings = ["Format    ", "Wall / ffmpeg", "CPU / ffmpeg", "Peak MB", "ARM M instr./s", "ARM / ffmpeg"]
    print_cells(headings)
    print_cells(["-" * len(headings[0])] + ["-" * (len(heading) - 1) + ":" for heading in headings[1:]])
    for row in ROWS:
        if (names and row.name not in names) or (row.vector and not VECTORS.exists()):
            continue
        path = make_input(row)
        cells = [f"{ratio:.2f}" for ratio in time_ratios(row, path)]
        cells += [f"{peak_megabytes(row, path):.1f}", *arm_cells(row, path)]
        print_cells([row.name.ljust(len(headings[0]))] + [c.rjust(len(h)) for c, h in zip(cells, headings[1:])])


if __name__ == "__main__":
    main(sys.argv[1:])
