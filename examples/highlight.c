/*
 * Opens the song named on the command line, polls every 10 ms until extraction ends, and prints
 * the highlight in milliseconds.
 */
#include <stdio.h>
#include <unistd.h>
#include <vemo/vemo.h>

int main(int argc, char** argv) {
  vemo_open_param param = {argc > 1 ? argv[1] : NULL, VEMO_FAST};
  vemo_ctx* song = vemo_init(&param, NULL);
  if (!song) return 1;

  vemo_extract(song);
  while (vemo_get_stat(song) == VEMO_STATE_EXTRACTING) usleep(10000);

  vemo_info info = {0};
  if (vemo_get_info(song, &info) == VEMO_OK) printf("%lld ms\n", (long long)info.highlight_ms);
  return vemo_deinit(song);
}
