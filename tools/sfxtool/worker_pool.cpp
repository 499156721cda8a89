#include "worker_pool.h"

#include <atomic>
#include <memory>

#include "platform/tool_platform.h"

namespace sfx {

namespace {

// The rank of the task a pool thread is running.
thread_local size_t currentRank = 0;

// Tasks of one RunAll, taken by index by whoever comes first.
struct Batch {
  std::span<const std::function<void()>> tasks;
  std::atomic<size_t> next{0};
  size_t finished = 0;
  std::mutex mutex;
  std::condition_variable allFinished;

  // Runs tasks of the batch until none is left to take.
  void Help() {
    for (size_t index; (index = next.fetch_add(1)) < tasks.size();) {
      tasks[index]();
      std::lock_guard lock(mutex);
      if (++finished == tasks.size()) allFinished.notify_all();
    }
  }
};

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
  if (!WorkerThreadsRun()) return;
  for (unsigned i = 0; i < threads; ++i) threads_.push_back(StartWorkerThread([this] { Work(); }));
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Push(size_t rank, std::function<void()> task) {
  // Without threads a task runs as it is handed over, the tasks it hands over in turn within it.
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push({rank, pushed_++, std::move(task)});
  }
  ready_.notify_one();
}

void WorkerPool::RunAll(std::span<const std::function<void()>> tasks) {
  auto batch = std::make_shared<Batch>();
  batch->tasks = tasks;
  // A helper that comes after the batch is done finds no task to take and touches nothing else.
  for (size_t i = 1; i < tasks.size(); ++i) Push(currentRank, [batch] { batch->Help(); });
  batch->Help();
  std::unique_lock lock(batch->mutex);
  batch->allFinished.wait(lock, [&] { return batch->finished == tasks.size(); });
}

void WorkerPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::Work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = tasks_.top();
      tasks_.pop();
    }
    currentRank = task.rank;
    task.run();
  }
}

}  // namespace sfx
