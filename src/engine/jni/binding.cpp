// The native methods of com.nuvaris.audio.Vemo, over the one context of the process.

#include <jni.h>

#include <atomic>
#include <mutex>

#include "common/log.h"
#include "common/memory.h"
#include "vemo/vemo.h"

namespace {

using vemo::log_line;
constexpr auto jni_failure = vemo::LogKind::jni_failure;

constexpr jint failed = -1;
constexpr jint refused = -3;

// Held by init and deinit alone: the other methods must not wait for them.
std::mutex vemo_jni_mutex;
std::atomic<vemo_ctx*> open_context = nullptr;

// Lends the characters of a Java string for the life of the object. A null string gives a null
// pointer and nothing to release. Copying is barred because a copy would release the same
// characters twice.
class UtfChars {
 public:
  UtfChars(JNIEnv* env, jstring string)
      : env_(env), string_(string), chars_(string ? env->GetStringUTFChars(string, nullptr) : nullptr) {}
  UtfChars(const UtfChars&) = delete;
  UtfChars& operator=(const UtfChars&) = delete;
  ~UtfChars() {
    if (chars_) env_->ReleaseStringUTFChars(string_, chars_);
  }

  const char* get() const { return chars_; }

 private:
  JNIEnv* env_;
  jstring string_;
  const char* chars_;
};

// Java sees only 0 or -1 from here; the engine's own code goes to the log. A missing context also
// gives -1, but without a log line.
jint call_engine(int (*call)(vemo_ctx*), const char* name) {
  vemo_ctx* context = open_context;
  if (!context) return failed;
  const int result = call(context);
  if (result == VEMO_OK) return 0;
  log_line(jni_failure, "%s () is failed. error=%d", name, result);
  return failed;
}

jlong read_info(int64_t vemo_info::*field, const char* name) {
  vemo_ctx* context = open_context;
  // The call without a record asks how many slots to bring, which is at least 1 once the analysis
  // is finished. A missing context counts as 0 and ends in failure below.
  const int record_count = context ? vemo_get_info(context, nullptr) : 0;
  vemo::Buffer<vemo_info_rec> records;
  if (record_count < 1 || !records.allocate(record_count)) return failed;

  vemo_info info = {};
  info.records = records.data();
  const int result = vemo_get_info(context, &info);
  if (result >= 0) return info.*field;
  log_line(jni_failure, "%s() is failed. error=%d", name, result);
  return failed;
}

}  // namespace

VEMO_API jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  void* env = nullptr;
  // A returned version that the VM does not know, such as -1, makes it refuse to load the library.
  return vm->GetEnv(&env, JNI_VERSION_1_6) == JNI_OK ? JNI_VERSION_1_6 : failed;
}

VEMO_API jint Java_com_nuvaris_audio_Vemo_init(JNIEnv* env, jobject, jstring path, jint mode) {
  const std::lock_guard lock(vemo_jni_mutex);
  if (open_context) {
    log_line(jni_failure, "vemo_init is failed. already opened. ");
    return failed;
  }
  // Java's mode 2 is passed on, and the engine runs it as VEMO_FAST too; VEMO_OPEN_ONLY is out of Java's
  // reach.
  constexpr jint passed_mode = 2;
  const UtfChars chars(env, path);
  // A mode other than 2, for example 7, becomes VEMO_FAST. A null path stays null here and makes
  // vemo_init return no context, so Java gets -3.
  const vemo_open_param param = {chars.get(), mode == passed_mode ? passed_mode : VEMO_FAST};
  int32_t error = VEMO_OK;
  open_context = vemo_init(&param, &error);
  if (open_context) return 0;
  log_line(jni_failure, "vemo_init(mode:%d) is failed. error=%d", param.mode, error);
  return refused;
}

VEMO_API jint Java_com_nuvaris_audio_Vemo_deinit(JNIEnv*, jobject) {
  const std::lock_guard lock(vemo_jni_mutex);
  // Emptying the pointer first means that a method called from now on finds no context instead of
  // one that is being destroyed.
  vemo_ctx* context = open_context.exchange(nullptr);
  if (!context) {
    log_line(jni_failure, "vemo_deinit() is failed. error=%d", failed);
    return failed;
  }
  const int result = vemo_deinit(context);
  if (result == VEMO_OK) return 0;
  log_line(jni_failure, "vemo_deinit(%ld) is failed. error=%d",
           static_cast<long>(reinterpret_cast<intptr_t>(context)), result);
  // The context was not deleted, so it goes back for another try. The lock has kept init from
  // filling the place meanwhile.
  open_context = context;
  return failed;
}

VEMO_API jint Java_com_nuvaris_audio_Vemo_extract(JNIEnv*, jobject) {
  return call_engine(vemo_extract, "extract");
}

VEMO_API jint Java_com_nuvaris_audio_Vemo_quit(JNIEnv*, jobject) {
  return call_engine(vemo_quit, "vemo_quit");
}

// In JNI names _1 stands for an underscore, so the Java method is get_stat.
VEMO_API jint Java_com_nuvaris_audio_Vemo_get_1stat(JNIEnv*, jobject) {
  vemo_ctx* context = open_context;
  return context ? vemo_get_stat(context) : failed;
}

VEMO_API jlong Java_com_nuvaris_audio_Vemo_get_1info(JNIEnv*, jobject) {
  return read_info(&vemo_info::highlight_ms, "vemo_getinfo");
}

VEMO_API jlong Java_com_nuvaris_audio_Vemo_get_1infoex(JNIEnv*, jobject) {
  return read_info(&vemo_info::duration_ms, "vemo_getend");
}

VEMO_API jint Java_com_nuvaris_audio_Vemo_is_1extractable(JNIEnv*, jobject) {
  // Here 1 means yes and 0 means no; an error code of the engine also reads as 0.
  return vemo_is_extractable(open_context) == VEMO_OK;
}
