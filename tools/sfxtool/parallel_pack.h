// Packs the members of an archive on several threads at once, members and the methods tried for
// each side by side, and hands them over in their order, whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pack/archive.h"
#include "pack/encoder.h"
#include "worker_pool.h"

namespace sfx {

struct PackSource {
  std::string path;
  std::string dosName;
};

struct PackPlan {
  std::vector<const Encoder*> encoders;  // more than one: the smallest packing is kept
  int level = kDefaultLevel;
  unsigned jobs = 1;                     // the threads of the pool
};

// Bytes packed so far and in all, and the source whose member is awaited next.
using PackProgress = std::function<void(size_t awaited, uint64_t done, uint64_t total)>;

// Packs every source on the pool and hands its member to deliver, in the order of the sources and
// as soon as it and those before it are done. A few more members than threads are held at once, so that the
// memory needed does not grow with the number of sources. deliver and progress run on the calling
// thread. Throws the error of the first source, in their order, that could not be packed; nothing
// is delivered from there on.
void PackInOrder(std::span<const PackSource> sources, const PackPlan& plan, WorkerPool& pool,
                 const std::function<void(ArchiveMember member)>& deliver,
                 const PackProgress& progress);

}  // namespace sfx
