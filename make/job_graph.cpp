// The job graph of a parallel make.
#include "job_graph.h"

#include <algorithm>

namespace anvil {

void JobGraph::clear() {
    jobs_.clear();
    open_ = false;
    haveBarrier_ = false;
    barrier_ = 0;
    phase_.clear();
    makers_.clear();
    readers_.clear();
}

void JobGraph::addAfter(Job& job, std::size_t index) {
    // Keeps after free of repeats when one job is reached by several rules.
    if (std::find(job.after.begin(), job.after.end(), index) == job.after.end())
        job.after.push_back(index);
}

void JobGraph::beginTarget(const std::string& target,
                           const std::vector<std::string>& dependencies) {
    Job job;
    job.label = target;
    // Every target waits for the last sequence point.
    if (haveBarrier_) addAfter(job, barrier_);
    // A dependency made by no job since the last sequence point adds no edge.
    for (const std::string& dependency : dependencies)
        if (auto maker = makers_.find(dependency); maker != makers_.end())
            addAfter(job, maker->second);
    // Named twice, or read by an earlier job: it waits, as text order has it.
    if (auto maker = makers_.find(target); maker != makers_.end()) addAfter(job, maker->second);
    // Example: "a" (job 0), then "b: a" (job 1), then "a" again (job 2); job 2 waits for 0 as the
    // earlier maker and for 1 as a reader.
    if (auto readers = readers_.find(target); readers != readers_.end())
        for (std::size_t reader : readers->second)
            addAfter(job, reader);
    std::size_t index = jobs_.size();
    // A later job for the same target replaces the earlier one as its maker.
    makers_[target] = index;
    for (const std::string& dependency : dependencies)
        readers_[dependency].push_back(index);
    phase_.push_back(index);
    jobs_.push_back(std::move(job));
    open_ = true;
}

void JobGraph::beginSequencePoint(std::string label) {
    Job job;
    job.label = std::move(label);
    job.sequencePoint = true;
    if (haveBarrier_) addAfter(job, barrier_);
    // The new barrier waits for every job since the previous one; earlier jobs already end before
    // that barrier.
    for (std::size_t index : phase_)
        addAfter(job, index);
    barrier_ = jobs_.size();
    haveBarrier_ = true;
    phase_.clear();
    // Everything before the sequence point has ended when anything after it starts.
    makers_.clear();
    readers_.clear();
    jobs_.push_back(std::move(job));
    open_ = true;
}

void JobGraph::append(std::string_view text) {
    if (text.empty()) return;
    // Text outside any job opens an unlabeled sequence point, and later text joins it until end().
    if (!open_) beginSequencePoint({});
    jobs_.back().script.append(text);
}

} // namespace anvil
