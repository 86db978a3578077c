/*
 * Extracts single entries of a zip archive into a directory, through a reference-counted object
 * that wraps libzip. nOpen holds one archive read-only, nSetExtractedName gives an entry its file
 * name on disk, and nExtract needs both before it writes. Results are libzip error codes, whose
 * text pszGetErrorText supplies. The names are kept apart from the archive, so closing it or
 * opening another leaves them set.
 */
#include "ZipService.h"

#include <zip.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "host/ZipArchive.h"

namespace vm {

namespace {

namespace fs = std::filesystem;

/// The libzip codes that stand for the failures that it does not see itself.
constexpr int32_t nNotOpen = ZIP_ER_INVAL;
constexpr int32_t nNoSuchEntry = ZIP_ER_NOENT;
constexpr int32_t nBadName = ZIP_ER_INVAL;

// Uses zip_discard and not zip_close: the archive is freed without an attempt to write it back.
struct stCloseArchive {
    void operator()(zip_t* pArchive) const { zip_discard(pArchive); }
};
struct stCloseEntry {
    void operator()(zip_file_t* pEntry) const { zip_fclose(pEntry); }
};

class CZip final : public IKLangZip {
public:
    uint32_t dwAddRef() override { return ++m_dwReferences; }
    uint32_t dwRelease() override {
        // The count goes into a local because no member may be read after the delete.
        const uint32_t dwLeft = --m_dwReferences;
        if (dwLeft == 0) delete this;
        return dwLeft;
    }

    int32_t nOpen(const char* pszArchive, const char* pszEntry) override {
        Close();
        if (!pszArchive || !pszEntry) return nBadName;
        int nError = ZIP_ER_OK;
        std::unique_ptr<zip_t, stCloseArchive> pArchive(zip_open(pszArchive, ZIP_RDONLY, &nError));
        if (!pArchive) return nError;
        // The lookup only proves that the entry exists. On failure the local pointer discards the
        // archive, and m_pArchive stays empty after the Close above.
        if (zip_name_locate(pArchive.get(), pszEntry, 0) < 0) return nNoSuchEntry;
        m_pArchive = std::move(pArchive);
        return ZIP_ER_OK;
    }

    int32_t nSetExtractedName(const char* pszEntry, const char* pszFileName) override {
        if (!pszEntry || !pszFileName) return nBadName;
        // Keeps the last path component: "a/b.txt" gives "b.txt", while "a/" gives an empty name
        // and is refused.
        const fs::path clName = fs::path(pszFileName).filename();
        if (clName.empty() || clName == "." || clName == "..") return nBadName;
        m_mapNames[pszEntry] = clName;
        return ZIP_ER_OK;
    }

    int32_t nExtract(const char* pszEntry, const char* pszDirectory) override {
        if (!m_pArchive) return nNotOpen;
        if (!pszEntry || !pszDirectory) return nBadName;
        const zip_int64_t nIndex = zip_name_locate(m_pArchive.get(), pszEntry, 0);
        if (nIndex < 0) return nNoSuchEntry;
        const auto itName = m_mapNames.find(pszEntry);
        if (itName == m_mapNames.end()) return nBadName;

        const std::unique_ptr<zip_file_t, stCloseEntry> pEntry(zip_fopen_index(m_pArchive.get(), nIndex, 0));
        if (!pEntry) return zip_error_code_zip(zip_get_error(m_pArchive.get()));
        // The entry replaces the file only once it is whole.
        const fs::path clTarget = fs::path(pszDirectory) / itName->second;
        // The partial file lies beside its target, "b.txt.part" for "b.txt", so that the rename
        // stays within one directory.
        const fs::path clPartial = clTarget.string() + ".part";
        {
            std::ofstream clOut(clPartial, std::ios::binary | std::ios::trunc);
            if (!clOut) return ZIP_ER_OPEN;
            char acBuffer[65536];
            zip_int64_t nRead = 0;
            while ((nRead = zip_fread(pEntry.get(), acBuffer, sizeof acBuffer)) > 0)
                clOut.write(acBuffer, static_cast<std::streamsize>(nRead));
            // A failed write leaves the stream in a failed state, so this one test after the loop
            // also catches the errors of earlier writes.
            if (nRead < 0 || !clOut.flush()) {
                std::error_code clIgnored;
                fs::remove(clPartial, clIgnored);
                return nRead < 0 ? zip_error_code_zip(zip_file_get_error(pEntry.get())) : ZIP_ER_WRITE;
            }
        }
        std::error_code clError;
        fs::rename(clPartial, clTarget, clError);
        if (clError) {
            fs::remove(clPartial, clError);
            return ZIP_ER_RENAME;
        }
        return ZIP_ER_OK;
    }

    void Close() override { m_pArchive.reset(); }

    // The text belongs to the object and holds until the next call or the last release.
    const char* pszGetErrorText(int32_t nCode) override {
        zip_error_t stError;
        zip_error_init_with_code(&stError, nCode);
        m_sErrorText = zip_error_strerror(&stError);
        zip_error_fini(&stError);
        return m_sErrorText.c_str();
    }

private:
    ~CZip() = default;

    std::atomic<uint32_t> m_dwReferences = 1;
    std::unique_ptr<zip_t, stCloseArchive> m_pArchive;
    std::map<std::string, fs::path> m_mapNames;
    std::string m_sErrorText;
};

}  // namespace

IKLangZip* piNewZip() {
    return new CZip;
}

}  // namespace vm
