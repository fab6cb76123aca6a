#pragma once
// A folder on a small file system of its own (tmpfs), full to the last byte: writes into it fail
// with ENOSPC as on a full disk. Mounting needs the right to mount; mounted() tells.
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace keyvane::test {

class FullFolder {
public:
    explicit FullFolder(const std::filesystem::path& at) : at_(at) {
        std::filesystem::create_directories(at);
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) return;
        std::ofstream filler(at / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
    }
    ~FullFolder() {
        if (mounted_) ::umount(at_.c_str());
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace keyvane::test
