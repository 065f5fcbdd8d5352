/*
 * Makes test input on demand, caches it under build/fixtures, and finds the test vectors. Whatever
 * is made goes through one routine, which keys a folder by a digest of the command or of the
 * bytes, and lets a single process do the work while others wait on a file lock. A command thus
 * runs again only when its text or the file name changes, or the cached file is gone. Failures are
 * thrown as exceptions, which fail the test that asked.
 */
#include "support/fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// FNV-1a: the same on every preset.
std::string digest(Bytes bytes) {
  uint64_t hash = 0xCBF29CE484222325;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3;
  return std::to_string(hash);
}

void write_file(const fs::path& path, Bytes bytes) {
  if (!(std::ofstream(path, std::ios::binary) << text_of(bytes)))
    throw std::runtime_error("Cannot write " + path.string());
}

// Tests run side by side: the first to need a file makes it, under a lock, and the others wait.
template <typename Make>
std::string make_once(const std::string& key, const std::string& name, Make make) {
  const fs::path folder = source_path("build/fixtures/" + key);
  const fs::path file = folder / name;
  // No lock is needed for this look: the file gets its final name by a rename, so it is complete
  // once it exists.
  if (fs::exists(file)) return file;

  fs::create_directories(folder);
  struct Lock {
    int descriptor;
    ~Lock() { close(descriptor); }
  } const lock{open((folder / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)};
  // Blocks while another process holds the lock. Closing the descriptor releases it, also when
  // `make` throws.
  flock(lock.descriptor, LOCK_EX);
  // Another process may have made the file during the wait.
  if (fs::exists(file)) return file;

  // A run that failed can leave its scratch folder behind, so it is emptied first. It lies inside
  // the target folder so that the rename stays within one file system.
  const fs::path scratch = folder / ".scratch";
  fs::remove_all(scratch);
  fs::create_directory(scratch);
  make(scratch / name);
  fs::rename(scratch / name, file);
  fs::remove_all(scratch);
  return file;
}

fs::path vectors_folder() {
  const char* folder = std::getenv("VEMO_TEST_VECTORS");
  return folder ? folder : source_path("../shared/vectors");
}

}  // namespace

std::string made(const std::string& name, const std::string& command) {
  return make_once(digest(bytes_of(command)), name, [&](const fs::path& file) {
    const fs::path script = file.parent_path() / ".command";
    // The shell function puts the quiet flags on every ffmpeg call; `command` keeps it from
    // calling itself. OUT is a bare name because the script has changed into the scratch folder.
    const std::string preamble = "set -e; cd '" + file.parent_path().string() + "'; OUT='" + name +
                                 "'\nffmpeg() { command ffmpeg -nostdin -v error -y \"$@\"; }\n";
    write_file(script, bytes_of(preamble + command));
    if (std::system(("bash '" + script.string() + "'").c_str()) != 0)
      throw std::runtime_error("Failed: " + command);
  });
}

std::string saved(const std::string& name, Bytes bytes) {
  return make_once(digest(bytes), name, [&](const fs::path& file) { write_file(file, bytes); });
}

std::string output_of(const std::string& command) {
  // The braces send the output of every part of the command to the file, not just that of the last
  // one.
  return std::string(text_of(read_file(made("output.txt", "{ " + command + "\n} >\"$OUT\""))));
}

std::string scratch_path(const std::string& name) {
  // Created at the first call and removed by the static's destructor. The process id keeps tests
  // that run side by side apart.
  static const struct Folder {
    fs::path path = fs::temp_directory_path() / ("vemo-test-" + std::to_string(getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
  } folder;
  return folder.path / name;
}

std::string source_path(const std::string& relative) { return VEMO_SOURCE_FOLDER "/" + relative; }

std::string song(int track) {
  return "/usr/share/scummvm/drascula/audio/track" + std::to_string(track) + ".ogg";
}

std::string designed_song() {
  // Left is loud (0.5) from 50 s to 85 s, after a dip to 0.04 at 47 s; right is loud from 66 s to
  // 100 s.
  return made("designed.wav",
              "ffmpeg -f lavfi -i \"aevalsrc='"
              "sin(2*PI*440*t)*if(lt(t,15),0.03,if(lt(t,47),0.11,if(lt(t,50),0.04,if(lt(t,85),0.5,0.11))))|"
              "sin(2*PI*440*t)*if(between(t,66,100),0.5,0.05)':s=44100:d=150\" "
              "-c:a pcm_s16le -bitexact -map_metadata -1 $OUT");
}

std::string vector_path(const std::string& relative) { return vectors_folder() / relative; }

std::vector<std::string> vector_paths(const std::string& family, const std::string& suffix) {
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(vectors_folder() / family)) {
    const std::string name = entry.path().filename();
    if (entry.is_regular_file() && name.ends_with(suffix) && !name.starts_with("README"))
      paths.push_back(entry.path());
  }
  // Directory iteration has no fixed order, so sorting keeps runs comparable.
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool have_vectors() { return fs::is_directory(vectors_folder()); }

bool is_ci() { return std::getenv("CI") != nullptr; }

ByteVector read_file(const std::string& path) {
  // file_size throws for a missing file, so that case does not pass as an empty one.
  ByteVector bytes(fs::file_size(path));
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  return bytes;
}

DiskFile::DiskFile(const std::string& path) {
  if (zcmn_mfal_init(&table_, path.c_str()) != 0) throw std::runtime_error("No table for " + path);
}

}  // namespace vemo::test
