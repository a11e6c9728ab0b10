// The few POSIX calls the program's own file code makes (the outputs, the trace, the window's
// settings, the pictures), in the terms of Windows' C runtime. Force-included into every source
// of the Windows build (packaging/windows/windows_build.cmake), before anything else, so that
// the portable rooms build unchanged. It never includes windows.h: its macros stay out of the
// rest of the program.
//
// What Windows has not: links that the program follows itself (lstat is stat, no file is a
// link), owners and close-on-exec flags (a no-op), non-blocking opens of pipes (a pipe there
// is opened as it is). rename replaces the file there, as POSIX's does.
#pragma once

// localtime_r and gmtime_r from the C runtime's headers.
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif

#ifdef __cplusplus
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#endif
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) 0
#endif
#ifndef ELOOP
#define ELOOP 114
#endif
// Signals POSIX has and Windows has not: asking to ignore them does nothing.
#ifndef SIGPIPE
#define SIGPIPE 13
#endif
#ifndef SIGXFSZ
#define SIGXFSZ 25
#endif

#ifdef __cplusplus
// Global names of their own, so that a call written ::fcntl(...) still names one.

// Only the questions the program asks: whether a descriptor is open, and its status flags.
// The flags are none: Windows has neither close-on-exec nor non-blocking descriptors.
inline int zarvel_posix_fcntl(int descriptor, int /*command*/, int = 0) {
  if (_get_osfhandle(descriptor) < 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

inline int zarvel_posix_lstat(const char* path, struct stat* status) {
  return ::stat(path, status);
}
inline int zarvel_posix_lstat(const wchar_t* path, struct stat* status) {
  return ::stat(std::filesystem::path(path).string().c_str(), status);
}

inline ssize_t zarvel_posix_readlink(const char*, char*, std::size_t) {
  errno = EINVAL;  // not a link
  return -1;
}

inline char* zarvel_posix_realpath(const char* path, char* resolved) {
  if (resolved != nullptr) return ::_fullpath(resolved, path, _MAX_PATH);
  char* made = ::_fullpath(nullptr, path, 0);
  if (made == nullptr) return nullptr;
  struct stat status {};
  if (::stat(made, &status) != 0) {
    std::free(made);
    return nullptr;
  }
  return made;
}

// Windows' files have no owner or mode bits to carry over to a replacing file (their access
// lists come from the folder).
inline int zarvel_posix_fchown(int, unsigned, unsigned) { return 0; }
inline int zarvel_posix_fchmod(int, unsigned) { return 0; }
// A file's length, in 64 bits (the C runtime's ftruncate takes 32).
inline int zarvel_posix_ftruncate(int descriptor, long long length) {
  const errno_t error = ::_chsize_s(descriptor, length);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}
inline int zarvel_posix_fsync(int descriptor) { return ::_commit(descriptor); }
inline int zarvel_posix_mkdir(const char* path, int) { return ::_mkdir(path); }

// std::filesystem's paths are wide on Windows: the calls the program makes with path.c_str()
// take them through the narrow name (the process's code page is UTF-8, by its manifest).
inline std::string zarvel_posix_narrow(const wchar_t* path) {
  return std::filesystem::path(path).string();
}
inline int zarvel_posix_mkdir(const wchar_t* path, int mode) {
  return zarvel_posix_mkdir(zarvel_posix_narrow(path).c_str(), mode);
}
inline int stat(const wchar_t* path, struct stat* status) {
  return ::stat(zarvel_posix_narrow(path).c_str(), status);
}
inline int unlink(const wchar_t* path) { return ::unlink(zarvel_posix_narrow(path).c_str()); }
inline int open(const wchar_t* path, int flags, int mode = 0) {
  return ::open(zarvel_posix_narrow(path).c_str(), flags, mode);
}

// mkostemp: the X's at the end of `name` replaced until a new file is made.
inline int zarvel_posix_mkostemp(char* name, int flags) {
  const std::string pattern(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tried = pattern;
    if (::_mktemp_s(tried.data(), tried.size() + 1) != 0) return -1;
    const int made = ::_open(tried.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | flags,
                             _S_IREAD | _S_IWRITE);
    if (made >= 0) {
      std::copy(tried.begin(), tried.end(), name);
      return made;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

inline int zarvel_posix_rename(const char* from, const char* to);
inline int zarvel_posix_rename(const wchar_t* from, const wchar_t* to) {
  return zarvel_posix_rename(std::filesystem::path(from).string().c_str(),
                             std::filesystem::path(to).string().c_str());
}
inline int zarvel_posix_rename(const char* from, const wchar_t* to) {
  return zarvel_posix_rename(from, std::filesystem::path(to).string().c_str());
}
// POSIX's rename takes the place of a file there; Windows' C runtime refuses it.
inline int zarvel_posix_rename(const char* from, const char* to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::u8path(from), std::filesystem::u8path(to), error);
  if (error) {
    errno = error.value() != 0 ? error.value() : EIO;
    return -1;
  }
  return 0;
}

#define F_GETFD 1
#define F_GETFL 3
#define F_SETFL 4
#define fcntl(...) zarvel_posix_fcntl(__VA_ARGS__)
#define lstat(path, status) zarvel_posix_lstat(path, status)
#define readlink(...) zarvel_posix_readlink(__VA_ARGS__)
#define realpath(...) zarvel_posix_realpath(__VA_ARGS__)
#define fchown(...) zarvel_posix_fchown(__VA_ARGS__)
#define fchmod(...) zarvel_posix_fchmod(__VA_ARGS__)
#define ftruncate(...) zarvel_posix_ftruncate(__VA_ARGS__)
#define fsync(...) zarvel_posix_fsync(__VA_ARGS__)
#define mkdir(path, mode) zarvel_posix_mkdir(path, mode)
#define mkostemp(...) zarvel_posix_mkostemp(__VA_ARGS__)
#define rename(from, to) zarvel_posix_rename(from, to)
#endif
