// The longer run: how the engine's files grow, how much memory their maintenance takes, how readers in several
// processes scale, and where a file's size ends.
#pragma once

#include <cstdint>
#include <string>

struct stGrowthOptions {
    /// The file is measured at nSmall records, then again at nLarge.
    uint32_t nSmall = 200'000;
    uint32_t nLarge = 10'000'000;
    /// An empty folder that the run owns, on a disk.
    std::string sFolder;
    /// How long each reader seeks.
    double dReaderSeconds = 3;
    /// When not empty, only the parts whose name holds it run after the growth, which they all need: "memory",
    /// "readers", "limits".
    std::string sOnly;
};

/// Runs the longer run and prints its tables; 1 when a read is wrong or a command fails.
int nRunGrowth(const stGrowthOptions& stO);

/// What the run asks of a process of its own, named by its first argument after `--child`: a reindexation, an import
/// or a reader, which prints its figures on its output. The engine must have started.
int nRunGrowthChild(int nArgs, char** ppszArgs);
