#pragma once

#include <atomic>
#include <memory>

namespace karvel {

/// Lets one thread ask the work that another thread runs on its behalf to stop.
/// Copies share one flag; a default token is never cancelled unless asked.
class CancellationToken {
public:
    CancellationToken() : cancelled_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const noexcept { cancelled_->store(true, std::memory_order_release); }
    bool isCancelled() const noexcept { return cancelled_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace karvel
