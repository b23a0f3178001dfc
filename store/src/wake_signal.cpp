#include "wake_signal.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>

namespace store::detail {
namespace {

constexpr size_t kMapBytes = 4096;

long futex(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
  // Not FUTEX_PRIVATE_FLAG: the waiters are in other processes mapping the same file.
  return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

}  // namespace

WakeSignal::WakeSignal(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  struct stat st {};
  // Growing is safe when two processes race to do it; the counter starts at zero either way.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_size >= static_cast<off_t>(kMapBytes) || ftruncate(fd, kMapBytes) == 0)) {
    void* p = mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) word_ = static_cast<uint32_t*>(p);
  }
  ::close(fd);
}

WakeSignal::~WakeSignal() {
  if (word_) munmap(word_, kMapBytes);
}

uint32_t WakeSignal::current() const {
  if (!word_) return 0;
  return std::atomic_ref<uint32_t>(*word_).load(std::memory_order_acquire);
}

void WakeSignal::notify() {
  if (!word_) return;
  std::atomic_ref<uint32_t>(*word_).fetch_add(1, std::memory_order_acq_rel);
  futex(word_, FUTEX_WAKE, INT_MAX, nullptr);
}

void WakeSignal::wait(uint32_t seen, std::chrono::milliseconds timeout) {
  if (!word_) {
    // Polling alone; wakeAll() cuts the sleep short.
    std::unique_lock lock(mutex_);
    const uint32_t before = local_;
    cv_.wait_for(lock, timeout, [&] { return local_ != before; });
    return;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  ts.tv_nsec = static_cast<long>((timeout.count() % 1000) * 1'000'000);
  // Returns at once when the counter moved after `seen` was read: no commit is missed.
  futex(word_, FUTEX_WAIT, seen, &ts);
}

void WakeSignal::wakeAll() {
  if (!word_) {
    {
      std::lock_guard lock(mutex_);
      ++local_;
    }
    cv_.notify_all();
    return;
  }
  futex(word_, FUTEX_WAKE, INT_MAX, nullptr);
}

}  // namespace store::detail
