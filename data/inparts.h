#pragma once

#include <QThreadPool>
#include <algorithm>
#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

// Runs work(from, to) over 0…count in parts, on a few threads when count is large enough to
// give each at least minPerThread; the calling thread takes the first part and returns once
// all are done. The parts must touch disjoint data. With no thread to be had, the calling
// thread does every part, so the result never depends on how many threads ran.
template <typename Work>
void ForEachPart(std::size_t count, std::size_t minPerThread, const Work &work)
{
    constexpr std::size_t MostThreads = 4;
    const std::size_t threads =
        std::min({std::size_t(std::max(1U, std::thread::hardware_concurrency())), MostThreads,
                  std::max<std::size_t>(1, count / std::max<std::size_t>(1, minPerThread))});
    if (threads <= 1) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t part = (count + threads - 1) / threads;
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t from = part; from < count; from += part) {
        const std::size_t to = std::min(count, from + part);
        try {
            helpers.emplace_back([&work, from, to] { work(from, to); });
        } catch (const std::system_error &) {
            work(from, to);
        }
    }
    work(std::size_t(0), std::min(count, part));
    for (std::thread &helper : helpers)
        helper.join();
}

// Hands value to a thread of Qt's pool to be destroyed there: freeing what a large book held
// takes milliseconds that nobody need wait for. The pool is waited for when the program ends.
template <typename T> void DestroyElsewhere(T &&value)
{
    auto held = std::make_shared<T>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}
