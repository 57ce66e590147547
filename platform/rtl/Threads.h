// The engine's thread rule: one thread, the UI thread, owns the engine (documents, styles,
// pictures, canvases, caches and registries); nothing of it is locked. docs/ARCHITECTURE.md
// ("Threads") lists the few things that may run elsewhere.
#pragma once

namespace rtl {

// True on the UI thread: the thread of the Qt application object, or before there is one, the
// thread that started the program.
bool IsMainThread();

// Debug builds stop the program with a message naming What when called on another thread than
// the UI thread; release builds do nothing. Placed where a use from another thread would be a
// data race: registries, global engine objects, caches, canvas scenes.
#ifdef NDEBUG
inline void CheckMainThread(const char*) {}
#else
void CheckMainThread(const char* What);
#endif

}  // namespace rtl
