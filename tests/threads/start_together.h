// Runs work(0) and work(1) on two threads released by one gate, so that their first calls
// come together and any race between them has its best chance to show.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qvthreads {

template <typename Work>
void RunTwoTogether(Work work) {
    std::mutex gateMutex;
    std::condition_variable gate;
    bool open = false;
    auto run = [&](int index) {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            gate.wait(lock, [&] { return open; });
        }
        work(index);
    };
    std::thread first(run, 0), second(run, 1);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gate.notify_all();
    first.join();
    second.join();
}

}  // namespace qvthreads
