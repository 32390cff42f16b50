/*
 * Writes the page to a project file, either on the caller's thread through save_here or on a
 * thread the SaveJob constructor starts. That thread stores the brick count in total_, lets the
 * writer advance written_, and posts the outcome to the context's event queue; percent reads both
 * counters without a lock.
 */
#include "editor/document/save_job.h"

#include <exception>

#include "editor/projects/project_file.h"

namespace tovani {

std::string save_here(const BrickReader& bricks, BrickId root, const std::string& path,
                      std::atomic<std::size_t>* written) {
    try {
        write_project_file(path, bricks, bricks.at(root), written);
        return {};
    } catch (const std::exception& e) {
        const std::string why = e.what();
        // An exception with no text still yields a non-empty failure, since an empty text means
        // the file was saved.
        return why.empty() ? std::string("写文件时出了错") : why;
    }
}

SaveJob::SaveJob(FrozenPtr frozen, BrickId root, std::string path, QObject* context, Ended ended)
    : thread_([this, frozen = std::move(frozen), root, path = std::move(path), context, ended = std::move(ended)] {
          run(frozen, root, path, context, ended);
      }) {}

SaveJob::~SaveJob() { thread_.join(); }

void SaveJob::run(const FrozenPtr& frozen, BrickId root, const std::string& path, QObject* context,
                  const Ended& ended) {
    total_.store(frozen->subtree_size(root), std::memory_order_relaxed);
    std::string failure = save_here(*frozen, root, path, &written_);
    // Dropped with the context if it is gone by then.
    QMetaObject::invokeMethod(context, [ended, failure = std::move(failure)] { ended(failure); },
                              Qt::QueuedConnection);
}

int SaveJob::percent() const {
    const std::size_t total = total_.load(std::memory_order_relaxed);
    // total_ stays zero until run has counted the subtree, so early polls get 0.
    if (total == 0) return 0;
    return static_cast<int>(written_.load(std::memory_order_relaxed) * 100 / total);
}

}  // namespace tovani
