#pragma once

namespace kelpalog {

// An object of the calling thread's own, made at its first use and kept for the thread's later
// calls (a buffer kept at its largest size, a match block). Where the C++ runtime ends a thread's
// objects itself, it goes with the thread. The Windows build's runtime (mingw-w64's) faulted
// there, calling a thread_local's destructor as a walk's thread ended, so there the object is
// left to the process's end: one per thread, of a few threads a run.
template <class T, class Tag = void>
T& ThreadScratch() {
#ifdef _WIN32
  thread_local T* object = nullptr;
  if (object == nullptr) object = new T();
  return *object;
#else
  thread_local T object;
  return object;
#endif
}

}  // namespace kelpalog
