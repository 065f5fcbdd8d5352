import com.nuvaris.audio.Vemo;

public class Highlight {
    public static void main(String[] args) throws InterruptedException {
        Vemo vemo = new Vemo();
        if (vemo.init(args[0], Vemo.MODE_FAST) != 0) System.exit(1);

        vemo.extract();
        while (vemo.get_stat() == Vemo.STATE_EXTRACTING) Thread.sleep(10);

        System.out.println(vemo.get_info() + " ms");
        vemo.deinit();
    }
}
