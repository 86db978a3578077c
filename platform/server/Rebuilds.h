// The rebuilds of indexes that clients run, and how far each has gone.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "base/GaugeControl.h"

/// Every client's access to a file shares one table object in this process, which a rebuild holds to its end: a
/// question of another client about that rebuild's progress is answered from here, without the table.
class CRebuilds {
public:
    /// The gauge that a rebuild moves. It shows the rebuild under the file's identification from its first move, at
    /// 1 at least, until it reaches its end or is destroyed.
    class CPublishingGauge final : public CGaugeControl {
    public:
        CPublishingGauge(CRebuilds& clRebuilds, std::string sFile);
        ~CPublishingGauge() override;
        CPublishingGauge(const CPublishingGauge&) = delete;
        CPublishingGauge& operator=(const CPublishingGauge&) = delete;

        void RefreshValue() override;

    private:
        void __Withdraw();

        CRebuilds& m_clRebuilds;
        const std::string m_sFile;
        bool m_bShown = false;
        bool m_bEnded = false;
    };

    /// The progress of a rebuild of the file, 1 to 100; 0 when none runs.
    int nGetProgress(const std::string& sFile) const;

private:
    mutable std::mutex m_clLock;
    /// By identification of the file: the progress of each rebuild that runs on it, by its gauge.
    std::map<std::string, std::map<const CPublishingGauge*, int>> m_mapRunning;
};
