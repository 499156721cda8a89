// Threads that run tasks, the most urgent first: each task has a rank, and a lower rank runs
// sooner (create ranks by member, so that members finish about in order).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <span>
#include <thread>
#include <vector>

namespace sfx {

class WorkerPool {
 public:
  // No threads where the system runs none beside the main one (WorkerThreadsRun): the tasks then
  // run on the calling thread as they are pushed.
  explicit WorkerPool(unsigned threads);
  // Stops the threads, as Stop does.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Push(size_t rank, std::function<void()> task);

  // Runs the tasks on the pool's threads and on the calling one, and returns when all are done. A
  // task of the pool may call it: the caller works on its own tasks while it waits, so the pool
  // never waits on itself. The tasks rank as the task that calls it, or first.
  void RunAll(std::span<const std::function<void()>> tasks);

  // Tasks not yet started are dropped; returns when the running ones are done.
  void Stop();

 private:
  struct Task {
    size_t rank;
    uint64_t order;
    std::function<void()> run;
    bool operator<(const Task& other) const {
      return rank != other.rank ? rank > other.rank : order > other.order;
    }
  };

  void Work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::priority_queue<Task> tasks_;
  uint64_t pushed_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace sfx
