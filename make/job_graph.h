// The jobs of a parallel make: what the make pass wrote, cut into jobs that may run at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace anvil {

struct Job {
    std::string label;    // what the Status window names while it runs (the target)
    std::string script;   // the shell text of the job, starting with its cd line
    bool sequencePoint = false;
    std::vector<std::size_t> after; // the jobs that must have ended before this one starts
};

// Builds the job graph as the make pass walks the text. A target's commands form one job that
// waits for the jobs making the targets it lists as dependencies. Every other text (out, run,
// fileop) and every change of the work or file path is a sequence point: it waits for all jobs
// before it, and all jobs after it wait for it, so those keep their place in text order.
// Every edge points from a later job to an earlier one, so the graph can hold no cycle. A
// dependency cycle in the make file is therefore cut where text order cuts it, as a sequential
// run does; a target named twice, and a target that an earlier job lists as a dependency, wait
// for those earlier jobs: two jobs never write one target at once.
class JobGraph {
public:
    void clear();
    // A target's job (`target` resolved), waiting for the jobs that make `dependencies`.
    void beginTarget(const std::string& target, const std::vector<std::string>& dependencies);
    // A job that keeps its place in text order; `label` names it in the Status window.
    void beginSequencePoint(std::string label);
    // A change of path: the jobs after it start once all before it have ended.
    void sequencePoint() { beginSequencePoint({}), end(); }
    // Script text for the open job; text outside any job becomes a sequence point of its own.
    void append(std::string_view text);
    void end() { open_ = false; }
    bool open() const { return open_; }
    std::vector<Job>& jobs() { return jobs_; }
    const std::vector<Job>& jobs() const { return jobs_; }

private:
    void addAfter(Job& job, std::size_t index);

    std::vector<Job> jobs_;
    bool open_ = false;
    bool haveBarrier_ = false;
    std::size_t barrier_ = 0;          // the last sequence point
    std::vector<std::size_t> phase_;   // the jobs since it
    std::unordered_map<std::string, std::size_t> makers_;              // target -> last job
    std::unordered_map<std::string, std::vector<std::size_t>> readers_; // dependency -> jobs
};

} // namespace anvil
