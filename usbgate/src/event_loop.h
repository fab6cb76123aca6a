#pragma once
// One I/O thread waiting in epoll on the descriptors of a backend. It sleeps until a descriptor
// is ready or Stop wakes it: nothing runs while the devices are quiet.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>

namespace usbgate {

class EventLoop {
  public:
    using Handler = std::function<void(uint32_t epollEvents)>;
    using Token = uint64_t;

    EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;
    ~EventLoop();

    bool Open();
    // Add and Remove are called before Run, on the loop thread, or after Stop.
    Token Add(int fd, uint32_t epollEvents, Handler handler);
    void Remove(Token token, int fd);
    void Run();   // starts the thread
    void Stop();  // wakes and joins the thread; handlers are not called afterwards

  private:
    void Loop();

    int epollFd_ = -1;
    int wakeFd_ = -1;
    Token nextToken_ = 1;
    std::unordered_map<Token, std::shared_ptr<Handler>> handlers_;
    std::thread thread_;
};

}  // namespace usbgate
