#include "platform/platform.h"
#include "platform/wide_win32.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <thread>

// The C runtime's split of the wide command line, by the rules it applies
// to argv; msvcrt.dll exports it, no header declares it. (Shell32's split
// would load the window system's DLLs with it.)
struct StartupInfo {
  int newMode;
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards, StartupInfo* info);

namespace platform {
namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

bool IsDirectory(const std::wstring& path) {
  struct _stat64 st {};
  return _wstat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR;
}

}  // namespace

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

unsigned UsableCores() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// ExitProcess would first run every DLL's detach handler, with the other
// threads stopped wherever they were; it stays only as the end the compiler
// knows does not return.
void ExitNow(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

void ReopenClosedStandardStreams() {
  const struct {
    FILE* stream;
    const char* mode;
  } streams[] = {{stdin, "r"}, {stdout, "w"}, {stderr, "w"}};
  // The C runtime leaves a stream without a descriptor (-2) when the process
  // started without that standard handle.
  for (const auto& s : streams) {
    if (_fileno(s.stream) < 0) (void)std::freopen("NUL", s.mode, s.stream);
  }
}

// A write to a pipe without a reader fails with an error here; no signal.
void UseStandardStreamsForLogOnly() { ReopenClosedStandardStreams(); }

// Windows has no file-size limit of a process, nor its signal.
void FailWritesPastFileSizeLimit() {}

void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** args = nullptr;
  wchar_t** env = nullptr;
  StartupInfo info{0};
  std::vector<std::string> utf8;
  if (__wgetmainargs(&count, &args, &env, 0, &info) != 0) return utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(Utf8(args[i]));
  return utf8;
}

std::FILE* OpenForReading(const std::string& path) {
  const std::wstring wide = Wide(path);
  std::FILE* f = _wfopen(wide.c_str(), L"rb");
  // Windows refuses a directory as it refuses a file it may not read.
  if (f == nullptr && errno == EACCES && IsDirectory(wide)) errno = EISDIR;
  return f;
}

bool IsRegularFile(std::FILE* file) {
  struct _stat64 st {};
  return _fstat64(_fileno(file), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

}  // namespace platform
