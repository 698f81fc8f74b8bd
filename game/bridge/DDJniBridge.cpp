/*
 * Routes each host request from the game to one of two receivers. A wrapper first traces its name,
 * then calls the static Java method through callJava if a Java VM is known, or else the registered
 * HostServices object if there is one. The VM takes precedence: when a Java call fails, the
 * failure is logged and swallowed, and the request is not passed on to HostServices. In the other
 * direction, a picture-saved report from Java is traced and handed to DDSharers.
 */
#include "game/bridge/DDJniBridge.h"

// A build without JNI (the web edition) keeps only the native HostServices route.
#if __has_include(<jni.h>)
#include <jni.h>
#define CARCARE_WITH_JNI 1
#else
#define CARCARE_WITH_JNI 0
#endif

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "game/bridge/DDSharers.h"
#include "game/bridge/HostServices.h"

namespace {
// FindClass wants slashes between the package parts, not dots.
constexpr const char* kHostClass = "com/carcare/game/DDJni";

// The wrappers use this pointer with no check beyond null, so it must be replaced or reset to
// nullptr before the object it points to is destroyed.
HostServices* g_host = nullptr;
#if CARCARE_WITH_JNI
// The VM pointer is valid on every thread, while a JNIEnv belongs to one thread. That is why only
// this is kept and the environment is fetched anew for each call.
JavaVM* g_vm = nullptr;

// Host calls come from the GL thread, which the host's renderer already attached; a thread
// that is not attached gets nothing rather than a leaked attachment.
JNIEnv* currentEnv() {
    JNIEnv* env = nullptr;
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        engine::logOnce("jni-env", "host bridge: this thread has no JNI environment; host calls are dropped");
        return nullptr;
    }
    return env;
}

// A failed lookup or a throwing host method leaves an exception pending; the game goes on.
bool clearException(JNIEnv* env, const char* method) {
    // Most JNI functions must not be called while an exception is pending, so the stack trace is
    // printed and the exception cleared before anything else happens.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    engine::logOnce(std::string("jni-fail-") + method, "host bridge: DDJni.%s failed", method);
    return true;
}

// Calls DDJni.method(sig). `arg` is what goes in: nothing, a boolean or a string.
enum class Arg { None, Bool, String };
// kind must agree with sig, because the variadic JNI call does not check its arguments: None goes
// with "()V", Bool with "(Z)V", String with "(Ljava/lang/String;)V".
void callJava(const char* method, const char* sig, Arg kind, bool flag = false, const char* text = nullptr) {
    JNIEnv* env = currentEnv();
    if (!env) return;
    // A missing class or method, or one with another signature, leaves an exception pending
    // that would be thrown into Java when the native entry returns: clear it before anything.
    jclass cls = env->FindClass(kHostClass);
    if (clearException(env, method) || !cls) return;
    jmethodID id = env->GetStaticMethodID(cls, method, sig);
    if (clearException(env, method) || !id) {
        env->DeleteLocalRef(cls);
        return;
    }
    switch (kind) {
    case Arg::None: env->CallStaticVoidMethod(cls, id); break;
    case Arg::Bool: env->CallStaticVoidMethod(cls, id, jboolean(flag ? JNI_TRUE : JNI_FALSE)); break;
    case Arg::String: {
        jstring s = env->NewStringUTF(text ? text : "");
        // When no string could be made, the break leads to the clearException after the switch,
        // which removes the pending error.
        if (!s || clearException(env, method)) break;
        env->CallStaticVoidMethod(cls, id, s);
        env->DeleteLocalRef(s);
        break;
    }
    }
    clearException(env, method);
    env->DeleteLocalRef(cls);
}

#else
// An always-null g_vm and an empty callJava let the wrappers below compile unchanged and take the
// HostServices route.
constexpr void* g_vm = nullptr;
enum class Arg { None, Bool, String };
void callJava(const char*, const char*, Arg, bool = false, const char* = nullptr) {}
#endif

void traceHost(const std::string& line) { engine::trace("host", line); }
}  // namespace

void setHostServices(HostServices* host) { g_host = host; }
HostServices* hostServices() { return g_host; }
bool hasJavaVM() { return g_vm != nullptr; }
// Only a registered host without a VM can answer false; with a VM, g_host is not asked.
bool hostShowsBanner() { return g_vm || !g_host || g_host->showsBanner(); }

extern "C" {

#if CARCARE_WITH_JNI
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    return JNI_VERSION_1_4;
}

// The VM finds this function by its name, which spells out package, class and method; renaming
// either side alone breaks the link.
JNIEXPORT void JNICALL Java_com_carcare_game_PubShareService_pictureDidSave(JNIEnv*, jclass, jint result) {
    traceHost("pictureDidSave " + std::to_string(result));
    DDSharers::pictureDidSave(result);
}
#endif

void loadADJNI() {
    traceHost("loadAD");
    if (g_vm) callJava("loadAD", "()V", Arg::None);
    else if (g_host) g_host->loadAD();
}

void showADJNI(bool show) {
    traceHost(show ? "showAD true" : "showAD false");
    if (g_vm) callJava("showAD", "(Z)V", Arg::Bool, show);
    else if (g_host) g_host->showAD(show);
}

void moveAdDownJNI() {
    traceHost("moveAdDown");
    if (g_vm) callJava("moveAdDown", "()V", Arg::None);
    else if (g_host) g_host->moveAdDown();
}

void moveAdUpJNI() {
    traceHost("moveAdUp");
    if (g_vm) callJava("moveAdUp", "()V", Arg::None);
    else if (g_host) g_host->moveAdUp();
}

void showADInterstritialJNI() {
    traceHost("showADInterstritial");
    if (g_vm) callJava("showADInterstritial", "()V", Arg::None);
    else if (g_host) g_host->showADInterstritial();
}

void openPlunkoUrlJNI() {
    traceHost("openPlunkoUrl");
    if (g_vm) callJava("openPlunkoUrl", "()V", Arg::None);
    else if (g_host) g_host->openPlunkoUrl();
}

void loadChartBoostJNI() {
    traceHost("loadChartBoost");
    if (g_vm) callJava("loadChartBoost", "()V", Arg::None);
    else if (g_host) g_host->loadChartBoost();
}

void shareByEmailWithFileJNI(const char* path) {
    // A null path becomes an empty string, so both routes receive a valid one.
    const std::string p = path ? path : "";
    traceHost("shareByEmailWithFile " + p);
    if (g_vm) callJava("shareByEmailWithFile", "(Ljava/lang/String;)V", Arg::String, false, p.c_str());
    else if (g_host) g_host->shareByEmailWithFile(p);
}

void saveToAlbumWithFileJNI(const char* path) {
    const std::string p = path ? path : "";
    traceHost("saveToAlbumWithFile " + p);
    if (g_vm) callJava("saveToAlbumWithFile", "(Ljava/lang/String;)V", Arg::String, false, p.c_str());
    else if (g_host) g_host->saveToAlbumWithFile(p);
}

void showLoadingIndicatorJNI() {
    traceHost("showLoadingIndicator");
    if (g_vm) callJava("showLoadingIndicator", "()V", Arg::None);
    else if (g_host) g_host->showLoadingIndicator();
}

void hideLoadingIndicatorJNI() {
    traceHost("hideLoadingIndicator");
    if (g_vm) callJava("hideLoadingIndicator", "()V", Arg::None);
    else if (g_host) g_host->hideLoadingIndicator();
}

void showExitConfirmDlgJNI() {
    traceHost("showExitConfirmDlg");
    if (g_vm) callJava("showExitConfirmDlg", "()V", Arg::None);
    else if (g_host) g_host->showExitConfirmDlg();
}

}  // extern "C"
