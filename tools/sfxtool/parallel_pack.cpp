#include "parallel_pack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <queue>
#include <thread>

#include "file_io.h"
#include "pack/dos_datetime.h"
#include "pack/pack_error.h"
#include "pack/pack_member.h"
#include "tool_error.h"

namespace sfx {

namespace {

// Progress is counted in shares of a byte that every count of methods divides evenly.
constexpr uint64_t kUnitsPerByte = 720720;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Work for the threads, the earliest member's first, so that members finish about in order and
// the ones held waiting stay few.
class TaskQueue {
 public:
  void Push(size_t member, std::function<void()> run) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push({member, pushed_++, std::move(run)});
    }
    ready_.notify_one();
  }

  // Waits for a task; false once the queue is closed.
  bool Pop(std::function<void()>& run) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !tasks_.empty(); });
    if (closed_) return false;
    run = tasks_.top().run;
    tasks_.pop();
    return true;
  }

  // Tasks not yet started are dropped.
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  struct Task {
    size_t member;
    uint64_t order;
    std::function<void()> run;
    bool operator<(const Task& other) const {
      return member != other.member ? member > other.member : order > other.order;
    }
  };
  std::mutex mutex_;
  std::condition_variable ready_;
  std::priority_queue<Task> tasks_;
  uint64_t pushed_ = 0;
  bool closed_ = false;
};

class WorkerThreads {
 public:
  WorkerThreads(TaskQueue& queue, unsigned count) : queue_(queue) {
    for (unsigned i = 0; i < count; ++i) {
      threads_.emplace_back([this] {
        std::function<void()> run;
        while (queue_.Pop(run)) run();
      });
    }
  }
  ~WorkerThreads() {
    queue_.Close();
    for (std::thread& thread : threads_) thread.join();
  }
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

 private:
  TaskQueue& queue_;
  std::vector<std::thread> threads_;
};

struct MemberSlot {
  std::vector<uint8_t> contents;
  DosDateTime stamp{};
  std::vector<const Encoder*> tried;
  std::vector<std::vector<uint8_t>> packings;  // one per encoder tried
  size_t packingsLeft = 0;
  std::optional<ArchiveMember> member;
  std::exception_ptr error;
  bool done = false;
};

class ParallelPacker {
 public:
  ParallelPacker(std::span<const PackSource> sources, const PackPlan& plan)
      : sources_(sources), plan_(plan), slots_(sources.size()) {}

  void Run(const std::function<void(ArchiveMember)>& deliver, const PackProgress& progress) {
    uint64_t total = 0;
    for (const PackSource& source : sources_) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(source.path, error);
      if (!error) total += size;
    }
    WorkerThreads threads(queue_, plan_.jobs);
    const size_t window = plan_.jobs + 1;
    size_t admitted = 0;
    for (size_t next = 0; next < sources_.size(); ++next) {
      for (; admitted < sources_.size() && admitted < next + window; ++admitted) {
        queue_.Push(admitted, [this, index = admitted] { Load(index); });
      }
      std::unique_lock lock(mutex_);
      while (!slots_[next].done) {
        if (memberDone_.wait_for(lock, kProgressInterval) == std::cv_status::timeout && progress) {
          lock.unlock();
          progress(next, units_.load() / kUnitsPerByte, total);
          lock.lock();
        }
      }
      MemberSlot slot = std::move(slots_[next]);
      lock.unlock();
      if (slot.error) std::rethrow_exception(slot.error);
      deliver(std::move(*slot.member));
    }
  }

 private:
  // Reads the member's file and starts one packing per encoder worth trying.
  void Load(size_t index) {
    MemberSlot& slot = slots_[index];
    try {
      std::time_t modified = 0;
      slot.contents = ReadWholeFile(sources_[index].path, &modified);
      slot.stamp = ToDosDateTime(modified);
      CheckContentsSize(slot.contents);
      slot.tried = plan_.encoders.size() > 1
                       ? LikelyWinners(slot.contents, plan_.encoders, plan_.level)
                       : plan_.encoders;
    } catch (const PackError& error) {
      Fail(index, std::make_exception_ptr(ToolError(sources_[index].path, error.what())));
      return;
    } catch (...) {
      Fail(index, std::current_exception());
      return;
    }
    {
      std::lock_guard lock(mutex_);
      slot.packings.resize(slot.tried.size());
      slot.packingsLeft = slot.tried.size();
    }
    for (size_t i = 0; i < slot.tried.size(); ++i) {
      queue_.Push(index, [this, index, i] { Pack(index, i); });
    }
  }

  void Pack(size_t index, size_t encoderIndex) {
    MemberSlot& slot = slots_[index];
    const uint64_t unitsPerByte = kUnitsPerByte / slot.tried.size();
    size_t told = 0;
    auto report = [&](size_t done) {
      if (done <= told) return;
      units_ += (done - told) * unitsPerByte;
      told = done;
    };
    std::vector<uint8_t> packed;
    try {
      packed = slot.tried[encoderIndex]->Encode(slot.contents, report);
    } catch (...) {
      Fail(index, std::current_exception());
      return;
    }
    bool last;
    bool failed;
    {
      std::lock_guard lock(mutex_);
      slot.packings[encoderIndex] = std::move(packed);
      last = --slot.packingsLeft == 0;
      failed = slot.error != nullptr;
    }
    if (last && failed) {
      EndFailed(index);
    } else if (last) {
      Finish(index);
    }
  }

  // The smallest packing becomes the member; the contents are let go.
  void Finish(size_t index) {
    MemberSlot& slot = slots_[index];
    std::optional<ArchiveMember> member;
    std::exception_ptr error;
    try {
      const size_t best = SmallestPacking(slot.packings);
      member = MakeMember(sources_[index].dosName, slot.stamp, slot.contents,
                          slot.tried[best]->Method(), std::move(slot.packings[best]));
    } catch (const PackError& packError) {
      error = std::make_exception_ptr(ToolError(sources_[index].path, packError.what()));
    }
    {
      std::lock_guard lock(mutex_);
      slot.contents = {};
      slot.packings = {};
      slot.member = std::move(member);
      slot.error = error;
      slot.done = true;
    }
    memberDone_.notify_all();
  }

  // A failed packing of several ends the member once the others are done with it.
  void Fail(size_t index, std::exception_ptr error) {
    MemberSlot& slot = slots_[index];
    bool last;
    {
      std::lock_guard lock(mutex_);
      if (!slot.error) slot.error = error;
      last = slot.packingsLeft == 0 || --slot.packingsLeft == 0;
    }
    if (last) EndFailed(index);
  }

  void EndFailed(size_t index) {
    MemberSlot& slot = slots_[index];
    {
      std::lock_guard lock(mutex_);
      slot.contents = {};
      slot.packings = {};
      slot.done = true;
    }
    memberDone_.notify_all();
  }

  std::span<const PackSource> sources_;
  const PackPlan& plan_;
  std::vector<MemberSlot> slots_;
  std::mutex mutex_;
  std::condition_variable memberDone_;
  std::atomic<uint64_t> units_{0};
  TaskQueue queue_;
};

}  // namespace

void PackInOrder(std::span<const PackSource> sources, const PackPlan& plan,
                 const std::function<void(ArchiveMember member)>& deliver,
                 const PackProgress& progress) {
  ParallelPacker(sources, plan).Run(deliver, progress);
}

}  // namespace sfx
