// The least a search of a tree can cost: every file opened, read to its end
// and closed, nothing matched. The benchmark sets the engine's times against
// this one's.
//
//   floor [--unordered] [--private] [-j N] FOLDER
//
// Ordered (the search's walk order): one thread lists each folder once,
// depth-first (a folder's files, then its subfolders, in the order the system
// lists them, following links to folders as the search does); N threads
// (default: as many as the search would use) open, read into a 256 KiB buffer
// until the end and close every file. With -j 1 the one thread does both.
//
// Unordered: N threads each take a folder, list it, hand its subfolders to
// the others and read its files themselves: no walker, no hand-off per file,
// no order. What a search that keeps no order could reach with N threads.
//
// Private: every thread that opens files or folders first takes a table of
// open files of its own (unshare(CLONE_FILES), as the search's threads do),
// so that opens and closes on many threads do not queue on the process's one
// table; where the system refuses, the shared table.
//
// Every read lands at a page boundary, as the search's reads do.
//
// Prints the number of files and bytes read, and of threads (the benchmark
// learns the search's default from it).
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/search/FolderSearch.h"
#include "platform/Platform.h"

namespace {

constexpr size_t kBlockSize = 256 * 1024;
constexpr std::align_val_t kPage{4096};

struct PageAlignedDelete {
  void operator()(char* bytes) const { ::operator delete[](bytes, kPage); }
};
using ReadBuffer = std::unique_ptr<char[], PageAlignedDelete>;
ReadBuffer NewReadBuffer() {
  return ReadBuffer(static_cast<char*>(::operator new[](kBlockSize, kPage)));
}

// Set by --private: each thread takes a table of open files of its own.
bool privateTables = false;
void EnterThread() {
  if (privateTables) unshare(CLONE_FILES);
}

struct Totals {
  size_t files = 0;
  size_t bytes = 0;
};

void ReadWhole(const std::string& path, char* buffer, Totals& totals) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  ssize_t got;
  while ((got = read(fd, buffer, kBlockSize)) > 0) totals.bytes += static_cast<size_t>(got);
  close(fd);
  ++totals.files;
}

// Files from the walker to the readers, in walk order.
class FileQueue {
 public:
  void Push(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.push_back(std::move(path));
    if (waiting_ > 0) ready_.notify_one();
  }
  void Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    ready_.notify_all();
  }
  bool Pop(std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    ready_.wait(lock, [&] { return finished_ || !paths_.empty(); });
    --waiting_;
    if (paths_.empty()) return false;
    path = std::move(paths_.front());
    paths_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> paths_;
  int waiting_ = 0;
  bool finished_ = false;
};

// Folders not yet listed, shared by the threads of the unordered floor; the
// tree is done when none is left and no thread is still listing one (which
// could find more).
class FolderPool {
 public:
  explicit FolderPool(std::string top) { folders_.push_back(std::move(top)); }
  bool Take(std::string& folder) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !folders_.empty() || busy_ == 0; });
    if (folders_.empty()) return false;
    folder = std::move(folders_.back());  // depth-first: the pool stays small
    folders_.pop_back();
    ++busy_;
    return true;
  }
  void Give(std::vector<std::string>& found) {
    if (found.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::string& folder : found) folders_.push_back(std::move(folder));
    ready_.notify_all();
  }
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0 && folders_.empty()) ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::string> folders_;
  unsigned busy_ = 0;
};

bool IsFolder(DIR* dir, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return fstatat(dirfd(dir), entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// `folder` ends in a slash. Lists it once: its files go out at once, its
// subfolders are entered afterwards, in listing order.
template <typename OnFile>
void List(const std::string& folder, std::vector<std::string>& subfolders, OnFile& onFile) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (IsFolder(dir, *entry)) {
        if (entry->d_name[0] != '.') subfolders.push_back(folder + entry->d_name + '/');
      } else {
        onFile(folder + entry->d_name);
      }
    }
    closedir(dir);
  }
}

template <typename OnFile>
void Walk(const std::string& folder, OnFile& onFile) {
  std::vector<std::string> subfolders;
  List(folder, subfolders, onFile);
  for (const std::string& subfolder : subfolders) Walk(subfolder, onFile);
}

// One thread of the unordered floor. A folder's subfolders go to the pool
// before its files are read, so that idle threads find work at once.
void ListAndRead(FolderPool& pool, Totals& totals) {
  EnterThread();
  const ReadBuffer buffer = NewReadBuffer();
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
  auto keep = [&](std::string path) { files.push_back(std::move(path)); };
  std::string folder;
  while (pool.Take(folder)) {
    List(folder, subfolders, keep);
    pool.Give(subfolders);
    subfolders.clear();
    for (const std::string& file : files) ReadWhole(file, buffer.get(), totals);
    files.clear();
    pool.Done();
  }
}

Totals ReadUnordered(const std::string& folder, unsigned threads) {
  FolderPool pool(folder);
  std::vector<Totals> totals(threads);
  std::vector<std::thread> workers;
  // With private tables every thread is one of its own, the first included.
  const unsigned onThisThread = privateTables ? 0 : 1;
  for (unsigned i = onThisThread; i < threads; ++i) {
    workers.emplace_back([&pool, &totals, i] { ListAndRead(pool, totals[i]); });
  }
  if (onThisThread) ListAndRead(pool, totals[0]);
  for (std::thread& worker : workers) worker.join();
  Totals total;
  for (const Totals& part : totals) {
    total.files += part.files;
    total.bytes += part.bytes;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = korvane::DefaultSearchThreads(korvane::UsableProcessors());
  int arg = 1;
  bool unordered = false;
  for (; arg < argc; ++arg) {
    const std::string_view option = argv[arg];
    if (option == "--unordered") {
      unordered = true;
    } else if (option == "--private") {
      privateTables = true;
    } else if (option == "-j" && arg + 1 < argc) {
      const std::string_view count = argv[++arg];
      const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), threads);
      if (ec != std::errc() || end != count.data() + count.size() || threads < 1) threads = 0;
    } else {
      break;
    }
  }
  if (argc - arg != 1 || threads == 0) {
    std::fputs("usage: floor [--unordered] [--private] [-j N] FOLDER\n", stderr);
    return 2;
  }
  std::string folder = argv[arg];
  if (folder.empty() || folder.back() != '/') folder += '/';

  Totals total;
  if (unordered) {
    total = ReadUnordered(folder, threads);
  } else if (threads == 1) {
    const ReadBuffer buffer = NewReadBuffer();
    auto read = [&](const std::string& path) { ReadWhole(path, buffer.get(), total); };
    Walk(folder, read);
  } else {
    FileQueue queue;
    std::vector<Totals> totals(threads);
    std::vector<std::thread> readers;
    for (unsigned i = 0; i < threads; ++i) {
      readers.emplace_back([&queue, &totals, i] {
        EnterThread();
        const ReadBuffer buffer = NewReadBuffer();
        std::string path;
        while (queue.Pop(path)) ReadWhole(path, buffer.get(), totals[i]);
      });
    }
    auto push = [&](std::string path) { queue.Push(std::move(path)); };
    Walk(folder, push);
    queue.Finish();
    for (std::thread& reader : readers) reader.join();
    for (const Totals& part : totals) {
      total.files += part.files;
      total.bytes += part.bytes;
    }
  }
  std::printf("%zu files, %zu bytes, %u threads\n", total.files, total.bytes, threads);
  return 0;
}
