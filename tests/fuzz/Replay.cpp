// Replays the inputs of the folders or files that it is given through the fuzz target that it is linked with.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize);

namespace {
void Replay(const std::filesystem::path& clFile) {
    std::ifstream clStream(clFile, std::ios::binary);
    const std::vector<char> abyData{std::istreambuf_iterator<char>(clStream), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(abyData.data()), abyData.size());
}
}  // namespace

int main(int nArgs, char** ppszArgs) {
    int nReplayed = 0;
    for (int i = 1; i < nArgs; ++i) {
        const std::filesystem::path clPath(ppszArgs[i]);
        // A target whose inputs have never found anything has no folder.
        if (std::filesystem::is_directory(clPath)) {
            for (const auto& clEntry : std::filesystem::directory_iterator(clPath)) {
                if (!clEntry.is_regular_file()) continue;
                Replay(clEntry.path());
                ++nReplayed;
            }
        } else if (std::filesystem::exists(clPath)) {
            Replay(clPath);
            ++nReplayed;
        }
    }
    // An empty input, and a few short ones, stand for a corpus that is empty.
    const uint8_t abyShort[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (size_t n = 0; n <= sizeof abyShort; ++n) LLVMFuzzerTestOneInput(abyShort, n);
    std::printf("%d inputs replayed\n", nReplayed);
    return 0;
}
