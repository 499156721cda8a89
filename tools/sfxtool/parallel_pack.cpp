#include "parallel_pack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>

#include "file_io.h"
#include "pack/dos_datetime.h"
#include "pack/pack_error.h"
#include "pack/pack_member.h"
#include "platform/tool_platform.h"
#include "tool_error.h"

namespace sfx {

namespace {

// Progress is counted in shares of a byte that every count of methods divides evenly.
constexpr uint64_t kUnitsPerByte = 720720;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

constexpr uint8_t kStoredMethod = 2;

// The smallest packing so far is kept, the earlier encoder's on a tie, so the choice does not
// depend on which packing is done first. Stored is the contents themselves and is not packed.
struct MemberSlot {
  std::vector<uint8_t> contents;
  DosDateTime stamp{};
  std::vector<const Encoder*> tried;
  size_t smallestIndex = SIZE_MAX;  // into tried
  size_t smallestSize = 0;
  std::vector<uint8_t> smallest;    // empty when stored is the smallest
  size_t packingCount = 0;  // packings run, not counting stored
  size_t packingsLeft = 0;
  uint64_t unitsTold = 0;   // progress the packings have told
  std::optional<ArchiveMember> member;
  std::exception_ptr error;
  bool done = false;
};

class ParallelPacker {
 public:
  ParallelPacker(std::span<const PackSource> sources, const PackPlan& plan, WorkerPool& pool)
      : sources_(sources), plan_(plan), pool_(pool), slots_(sources.size()) {}

  void Run(const std::function<void(ArchiveMember)>& deliver, const PackProgress& progress) {
    uint64_t total = 0;
    for (const PackSource& source : sources_) {
      std::error_code error;
      const uintmax_t size = std::filesystem::file_size(PathOf(source.path), error);
      if (!error) total += size;
    }
    auto shown = std::chrono::steady_clock::now() - kProgressInterval;
    auto show = [&](size_t awaited) {
      const auto now = std::chrono::steady_clock::now();
      if (!progress || now - shown < kProgressInterval) return;
      shown = now;
      progress(awaited, units_.load() / kUnitsPerByte, total);
    };
    const size_t window = plan_.jobs + 1;
    size_t admitted = 0;
    for (size_t next = 0; next < sources_.size(); ++next) {
      for (; admitted < sources_.size() && admitted < next + window; ++admitted) {
        pool_.Push(admitted, [this, index = admitted] { Load(index); });
      }
      std::unique_lock lock(mutex_);
      while (!slots_[next].done) {
        memberDone_.wait_for(lock, kProgressInterval);
        lock.unlock();
        show(next);
        lock.lock();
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
    std::vector<size_t> packed;
    {
      std::lock_guard lock(mutex_);
      for (size_t i = 0; i < slot.tried.size(); ++i) {
        if (slot.tried[i]->Method() == kStoredMethod) {
          Offer(slot, i, slot.contents.size(), {});
        } else {
          packed.push_back(i);
        }
      }
      slot.packingCount = packed.size();
      slot.packingsLeft = packed.size();
    }
    if (packed.empty()) Finish(index);
    // The last methods (the window, then the dictionary) usually pack smallest: done first, their
    // packing is what stays held while the others run.
    for (auto i = packed.rbegin(); i != packed.rend(); ++i) {
      pool_.Push(index, [this, index, encoderIndex = *i] { Pack(index, encoderIndex); });
    }
  }

  void Pack(size_t index, size_t encoderIndex) {
    MemberSlot& slot = slots_[index];
    const uint64_t unitsPerByte = kUnitsPerByte / slot.packingCount;
    // Told from the threads of the encoder's own tasks too.
    std::atomic<size_t> told{0};
    auto report = [&](size_t done) {
      size_t before = told.load();
      while (done > before && !told.compare_exchange_weak(before, done)) {
      }
      if (done > before) units_ += (done - before) * unitsPerByte;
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
      const size_t size = packed.size();
      Offer(slot, encoderIndex, size, std::move(packed));
      slot.unitsTold += told.load() * unitsPerByte;
      last = --slot.packingsLeft == 0;
      failed = slot.error != nullptr;
    }
    if (last && failed) {
      EndFailed(index);
    } else if (last) {
      Finish(index);
    }
  }

  // Called with the lock held.
  static void Offer(MemberSlot& slot, size_t encoderIndex, size_t size, std::vector<uint8_t> packed) {
    if (slot.smallestIndex == SIZE_MAX || size < slot.smallestSize ||
        (size == slot.smallestSize && encoderIndex < slot.smallestIndex)) {
      slot.smallestIndex = encoderIndex;
      slot.smallestSize = size;
      slot.smallest = std::move(packed);
    }
  }

  // The smallest packing becomes the member; the contents are let go.
  void Finish(size_t index) {
    MemberSlot& slot = slots_[index];
    std::optional<ArchiveMember> member;
    std::exception_ptr error;
    try {
      const uint8_t method = slot.tried[slot.smallestIndex]->Method();
      if (method == kStoredMethod) {
        // The contents become the packed data; moving a vector keeps its bytes where they are, so
        // the span over them that the checksum reads stays good.
        const std::span<const uint8_t> contents = slot.contents;
        member = MakeMember(sources_[index].dosName, slot.stamp, contents, method, std::move(slot.contents));
      } else {
        member = MakeMember(sources_[index].dosName, slot.stamp, slot.contents, method,
                            std::move(slot.smallest));
      }
    } catch (const PackError& packError) {
      error = std::make_exception_ptr(ToolError(sources_[index].path, packError.what()));
    }
    {
      std::lock_guard lock(mutex_);
      // The member counts whole, whatever its packings told.
      const uint64_t units = (member ? uint64_t{member->header.expandedSize} : 0) * kUnitsPerByte;
      if (units > slot.unitsTold) units_ += units - slot.unitsTold;
      slot.contents = {};
      slot.smallest = {};
      slot.member = std::move(member);
      slot.error = error;
      slot.done = true;
      // Under the lock: once the caller sees the last member done, the packer may go at once.
      memberDone_.notify_all();
    }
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
      slot.smallest = {};
      slot.done = true;
      memberDone_.notify_all();
    }
  }

  std::span<const PackSource> sources_;
  const PackPlan& plan_;
  WorkerPool& pool_;
  std::vector<MemberSlot> slots_;
  std::mutex mutex_;
  std::condition_variable memberDone_;
  std::atomic<uint64_t> units_{0};
};

}  // namespace

void PackInOrder(std::span<const PackSource> sources, const PackPlan& plan, WorkerPool& pool,
                 const std::function<void(ArchiveMember member)>& deliver,
                 const PackProgress& progress) {
  ParallelPacker packer(sources, plan, pool);
  try {
    packer.Run(deliver, progress);
  } catch (...) {
    // The tasks still running use the packer.
    pool.Stop();
    throw;
  }
}

}  // namespace sfx
