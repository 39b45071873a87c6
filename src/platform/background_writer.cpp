// A writer thread works through a line of jobs (replace a file whole) and ends once idle; without
// threads (the browser) each job runs at once. Called by the save files; process exit waits here.
#include "platform/background_writer.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

#include "core/state.hpp"
#include "platform/file_replace.hpp"

namespace {

struct WriteJob {
    std::string path;
    std::string name;
    std::vector<uint8_t> bytes;
    long long keepTailFrom;
    std::string removeAfter;  // removed once the write has landed; empty: nothing
};

// The line and what the writer thread shares with the game's thread. It lives here and not among
// the game's tables in core/state.hpp because it is the thread's own machinery: both threads touch
// it only under `lock`, it is never saved, and a reset of the game's state must not drop a save
// that is still waiting to be written. Made once and never destroyed, so that a write still
// running while the process ends never meets a destroyed lock.
struct Writer {
    std::mutex lock;
    std::condition_variable wake;     // a job joined the line (the idle writer waits on it)
    std::condition_variable done;     // a job finished, or the thread ended (waits wait on it)
    std::deque<WriteJob> jobs;        // waiting, oldest first
    bool busy = false;                // a job has left the line and is running
    bool threadRunning = false;       // a writer thread is working through the line
    // What became of the writes since the last take, oldest first. Writes that landed one after
    // another share one entry, so the list stays as short as the failures between two takes.
    std::vector<BackgroundWriteOutcome> outcomes;
    std::vector<uint8_t> spare;       // the bytes of a finished job, for the next one to fill
};

Writer& writer();

#ifndef __EMSCRIPTEN__
// fork() keeps only the calling thread: the lock is taken around it so that the child never
// inherits it held by a writer that is not there, and the child leaves the parent's jobs to the
// parent (which goes on writing them) and starts a writer of its own with its first job. The
// child's `wake` is made afresh over the old one, which may count the parent's idle writer among
// its waiters (destroying it would wait for that writer forever).
void lockBeforeFork() { writer().lock.lock(); }
void unlockInParent() { writer().lock.unlock(); }
void resetInChild()
{
    Writer& w = writer();
    w.jobs.clear();
    w.busy = false;
    w.threadRunning = false;
    new (&w.wake) std::condition_variable;
    w.lock.unlock();
}
#endif

Writer* makeWriter()
{
    Writer* made = new Writer;
#ifndef __EMSCRIPTEN__
    pthread_atfork(lockBeforeFork, unlockInParent, resetInChild);
#endif
    return made;
}

Writer& writer()
{
    static Writer* const made = makeWriter();
    return *made;
}

bool runJob(const WriteJob& job)
{
    if (!replaceFile(job.path, job.bytes.data(), job.bytes.size(), job.keepTailFrom)) return false;
    // unlink never follows a link and never opens what it removes: a FIFO there goes too, and a
    // file that is not there is what was asked.
    if (!job.removeAfter.empty()) ::unlink(job.removeAfter.c_str());
    return true;
}

void noteOutcome(Writer& w, const WriteJob& job, bool landed)
{
    const bool removed = landed && !job.removeAfter.empty();
    if (landed && !w.outcomes.empty() && w.outcomes.back().landed) {
        w.outcomes.back().name = job.name;
        w.outcomes.back().removedAfter = w.outcomes.back().removedAfter || removed;
        return;
    }
    w.outcomes.push_back(BackgroundWriteOutcome{job.name, landed, removed});
}

// Runs the jobs of the line one after another until it is empty. Called with held locked, by the
// writer thread or, without one, by the caller; the lock is let go while a job runs.
void workThroughLine(std::unique_lock<std::mutex>& held)
{
    Writer& w = writer();
    while (!w.jobs.empty()) {
        WriteJob job = std::move(w.jobs.front());
        w.jobs.pop_front();
        w.busy = true;
        const BackgroundWriteHook hook = platform.backgroundWriteHook;
        held.unlock();
        if (hook) hook(job.path);
        const bool ok = runJob(job);
        held.lock();
        noteOutcome(w, job, ok);
        if (job.bytes.capacity() > w.spare.capacity()) w.spare.swap(job.bytes);
        w.busy = false;
        w.done.notify_all();
    }
}

#ifndef __EMSCRIPTEN__
// How long an idle writer waits for the next job before it ends: activations come in runs, and
// starting a thread costs more than keeping one that waits.
constexpr auto WRITER_LINGERS = std::chrono::seconds(2);

void* writerThread(void*)
{
#ifdef __linux__
    // The writer yields the processor to the game: on a busy machine a frame never waits for it,
    // and every wait for a write still waits until it is done.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    Writer& w = writer();
    std::unique_lock<std::mutex> held(w.lock);
    do workThroughLine(held);
    while (w.wake.wait_for(held, WRITER_LINGERS, [&w] { return !w.jobs.empty(); }));
    w.threadRunning = false;
    w.done.notify_all();
    return nullptr;
}
#endif

void queueJob(WriteJob job)
{
    Writer& w = writer();
    std::unique_lock<std::mutex> held(w.lock);
    // The newest job of the path, when it has not started, takes the new bytes.
    auto newest = w.jobs.rbegin();
    while (newest != w.jobs.rend() && newest->path != job.path) ++newest;
    if (newest != w.jobs.rend()) {
        newest->bytes.swap(job.bytes);
        newest->name = std::move(job.name);
        newest->keepTailFrom = job.keepTailFrom;
        // A removal promised after the older bytes waits for the newer ones in their place.
        if (!job.removeAfter.empty()) newest->removeAfter = std::move(job.removeAfter);
        if (job.bytes.capacity() > w.spare.capacity()) w.spare.swap(job.bytes);
        return;  // what is left goes with `job`, once the lock is let go
    }
#ifdef __EMSCRIPTEN__
    w.jobs.push_back(std::move(job));
    workThroughLine(held);
#else
    if (platform.writesInline) {
        // The write runs now, after whatever the writer thread still has in hand.
        w.done.wait(held, [&w] { return w.jobs.empty() && !w.busy; });
        w.jobs.push_back(std::move(job));
        workThroughLine(held);
        return;
    }
    w.jobs.push_back(std::move(job));
    if (w.threadRunning) {
        w.wake.notify_one();  // the writer takes it in turn, or now if it was idle
        return;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The writer is born with every signal blocked: SIGINT and SIGTERM stay the game thread's, as
    // they were before it existed.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    w.threadRunning = pthread_create(&thread, &attributes, writerThread, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    // With no thread to be had, the job is written now, as every save was before.
    if (!w.threadRunning) workThroughLine(held);
#endif
}

}  // namespace

void writeInBackground(const std::string& path, const std::string& name, std::vector<uint8_t> bytes,
                       long long keepTailFrom, const std::string& removeAfter)
{
    queueJob(WriteJob{path, name, std::move(bytes), keepTailFrom, removeAfter});
}

std::vector<uint8_t> backgroundWriteBuffer(size_t size)
{
    std::vector<uint8_t> bytes;
    {
        Writer& w = writer();
        std::lock_guard<std::mutex> held(w.lock);
        bytes.swap(w.spare);
    }
    bytes.resize(size);
    return bytes;
}

void waitForBackgroundWrites()
{
    if (platform.backgroundWaitHook) platform.backgroundWaitHook();
    Writer& w = writer();
    std::unique_lock<std::mutex> held(w.lock);
    w.done.wait(held, [&w] { return w.jobs.empty() && !w.busy; });
}

std::vector<BackgroundWriteOutcome> takeBackgroundWriteOutcomes()
{
    Writer& w = writer();
    std::lock_guard<std::mutex> held(w.lock);
    std::vector<BackgroundWriteOutcome> outcomes;
    outcomes.swap(w.outcomes);
    return outcomes;
}
