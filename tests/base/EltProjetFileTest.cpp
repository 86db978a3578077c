/*
 * Checks the project element file format against one image spelled out byte by byte: writing must
 * produce it, and reading must find its parts, languages and versions in it. The fixture stores
 * the image as a file, Open replaces the object that works on it, and sPart fetches the bytes of
 * one part. The damage tests then patch, shorten or randomly corrupt the same image and expect
 * errors.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/EltProjetFile.h"
#include "base/RZBuffer.h"
#include "base/SimpleBuffer.h"
#include "base/TString.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

using namespace std::string_literals;

namespace {

// The offsets noted here are the ones DamageGivesAnError patches. The suffix s keeps the zeros
// inside the string, and the pieces must stay separate: joined to the text "01F140030f", the "\0"
// before it would take "01" as further octal digits.
const std::string Image =
    "NVK\0\x14\0\0\0\4\0\7\0\0\0\x0E\0\0\0\0\0"  // 0: common header
    "\2\0\0\0"                                   // 20: save counter
    "\0\0\0\0\0\0\0\0\x3F\0\0\0\0\0\x09\0"       // 24: link, size, format
    "\x39\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"         // 40: table offset, reserved
    "\0\x80\x08\0\x0E\0\0\0\0\0\x09\0\3\0"       // 56: oldest reader, file version
    "01F140030f\0"                               // 70
    "\2\0\0\0\0\3\0\0\0\x13\x19\0\0\0"           // 81: table
    "one"                                        // 95: part 0
    "\0\0\0\0\2\0\5\0\3\0\0\0\3\0\4\0\0\0"       // 98: languages 5 and 3
    "ouiyes!"s;

struct ProjectElement : testing::Test {
    void Open(int nVersion = 0, eCREATE eCreate = eCREATE::OpenExisting) {
        // The assignment destroys the previous object before xOpen runs, so the two never have the
        // file open together.
        pclFile = std::make_unique<CEltProjetFile>(filetype::Analysis, nVersion);
        pclFile->xOpen(sPath.c_str(), eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCreate);
    }
    static CRef<CRZBuffer> pclBuffer(std::string_view sBytes) {
        auto pclNew = MakeRef<CRZBuffer>();
        pclNew->Set(sBytes.data(), sBytes.size());
        return pclNew;
    }
    std::string sPart(uint32_t nPartie, int nLangue = 0) {
        CSimpleBuffer clBytes;
        pclFile->xGetPartie(nPartie, &clBytes, nLangue);
        return {clBytes.pGetConstBuffer(), clBytes.pGetConstBuffer() + clBytes.dwLng()};
    }
    void ReadEverything(const std::string& sContent) {
        clFolder.sWrite("a.rzd", sContent);
        Open();
        sPart(0);
        sPart(1, 3);
    }

    CTempFolder clFolder;
    const std::string sPath = clFolder.sWrite("a.rzd", Image);
    std::unique_ptr<CEltProjetFile> pclFile;
};

TEST_F(ProjectElement, IsWrittenByteForByte) {
    Open(0, eCREATE::CreateAlways);
    pclFile->SetNbPartie(2);
    pclFile->xInitPartie(0, 7);
    pclFile->xAddPartie(0, pclBuffer("one").get());
    pclFile->xInitPartie(1, partoption::MultiLanguage | 3, 2);
    pclFile->xAddPartie(1, pclBuffer("oui").get(), 5);
    pclFile->xAddPartie(1, pclBuffer("yes!").get(), 3);
    EXPECT_EQ(nMessageThrownBy([&] { pclFile->xAddPartie(1, pclBuffer("one too many").get(), 9); }), 28239u);
    EXPECT_EQ(clFolder.sRead("a.rzd"), Image);
}

TEST_F(ProjectElement, GivesPartsAndLanguages) {
    Open(1);
    // A positive number names a language, and an unknown one such as 9 falls back to the first
    // block. Negative numbers go by position: -2 is the first block, -3 the second, and -9 stops
    // at the last.
    for (const auto& [nLangue, pszBlock] :
         {std::pair{3, "yes!"}, {5, "oui"}, {9, "oui"}, {-1, "oui"}, {-2, "oui"}, {-3, "yes!"}, {-9, "yes!"}})
        EXPECT_EQ(sPart(1, nLangue), pszBlock) << nLangue;
    EXPECT_EQ(sPart(0, 3), "one");
    EXPECT_EQ(pclFile->dwGetTaillePartie(1), 25u);
    EXPECT_EQ(pclFile->nType2Partie(3), 1);

    CRZBuffer clBuffer;
    int nLangue = 0;
    char szText[4] = {};
    pclFile->xGetPartie(1, &clBuffer, 9, &nLangue);
    clBuffer.xGet(szText, 3);
    EXPECT_STREQ(szText, "oui");
    EXPECT_EQ(nLangue, 5);
    std::vector<uint16_t> awLangues(pclFile->xnNbLanguePartie(1));
    pclFile->xGetLanguePartie(1, awLangues.data());
    EXPECT_EQ(awLangues, (std::vector<uint16_t>{5, 3}));

    CTString clVersion;
    CEltProjetFile::s_bGetVersionVI(sPath.c_str(), &clVersion);
    EXPECT_STREQ(clVersion.pszGet(), "01F140030f");
    EXPECT_EQ(CEltProjetFile::s_dwGetCptEnreg(sPath.c_str()), 2u);
    EXPECT_EQ(CEltProjetFile::dwGetTailleEntete(Image.data()), 95u);
    EXPECT_EQ(nMessageThrownBy([&] { sPart(2); }), 28239u);
    EXPECT_EQ(nMessageThrownBy([&] { Open(2); }), 28428u);
}

TEST_F(ProjectElement, TheFirstFormatHasItsTableRightAfterTheHeader) {
    // Fills the 16 bytes where the newer format keeps its table offset with junk, which the reader
    // of this format must ignore.
    clFolder.sWrite("a.rzd",
                    Image.substr(0, 32) + "\x21\0\0\0\0\0\1\0"s + std::string(16, '\x77') + "\1\0\0\0\0\2\0\0\0ok"s);
    Open();
    EXPECT_EQ(sPart(0), "ok");
    EXPECT_STREQ(pclFile->pszVersionVI(), "");
}

TEST_F(ProjectElement, VersionsComeAndGoWithoutHarmingEachOther) {
    Open();
    for (const char* pszText : {"two", "3rd", "4th"}) {
        pclFile->xCreeVersion();
        pclFile->xEcrasePartie(0, pclBuffer(pszText).get());
    }
    EXPECT_EQ(pclFile->xoGetOffsetVersion(2), std::ssize(Image));
    Open(2);
    EXPECT_EQ(sPart(1, 3), "yes!");
    EXPECT_EQ(nMessageThrownBy([&] { pclFile->xEcrasePartie(1, pclBuffer(std::string(26, 'x')).get()); }), 28239u);
    pclFile->xEcrasePartie(1, pclBuffer("short").get());

    // Versions are numbered from the oldest, and the rest move up after a removal. With "one",
    // "two", "3rd" and "4th", removing 1 makes "4th" number 3, so "two" and "3rd" remain. Number 0
    // is the newest, and the last version left can't be removed.
    pclFile->xSupprimeVersion(1);
    pclFile->xSupprimeVersion(3);
    EXPECT_EQ(sPart(0), "two");
    Open();
    EXPECT_EQ(sPart(0), "3rd");
    pclFile->xSupprimeVersion(0);
    pclFile->xSupprimeVersion(0);
    EXPECT_EQ(sPart(0), "two");
    EXPECT_EQ(pclFile->xnNbVersion(), 1);
    EXPECT_EQ(pclFile->xoGetSize(), std::ssize(Image));
}

TEST_F(ProjectElement, DamageGivesAnError) {
    // The number tells where reading stopped: 28240 at the link, 28238 in the header or the part
    // count, 28239 from the part sizes on.
    const std::tuple<size_t, std::string, uint32_t> aCases[] = {
        {24, std::string(8, '\xFF'), 28240},
        {24, "\x7F", 28240},
        {38, "\0"s, 28238},
        {47, "\x7F", 28238},
        {58, "\x0A", 28238},
        {81, "\0"s, 28238},
        {84, "\x7F", 28238},
        {89, "\x7F", 28239},
        {98, "\1", 28239},
        {102, "\xFF", 28239},
        {115, "\x7F", 28239},
    };
    for (const auto& [nOffset, sBytes, nMessage] : aCases) {
        const std::string sDamaged = std::string(Image).replace(nOffset, sBytes.size(), sBytes);
        EXPECT_EQ(nMessageThrownBy([&] { ReadEverything(sDamaged); }), nMessage) << nOffset;
    }
    // Each shorter length must fail, even by one byte, because ReadEverything ends with language
    // 3, whose block is the last in the file.
    for (size_t nSize = 0; nSize < Image.size(); ++nSize)
        EXPECT_NE(nMessageThrownBy([&] { ReadEverything(Image.substr(0, nSize)); }), 0u) << nSize;

    // Random damage may go unnoticed, but nothing other than an error may come of it.
    std::mt19937 random(3);
    for (int nRound = 0; nRound < 300; ++nRound) {
        std::string sDamaged = Image;
        for (int i = 0; i < 3; ++i) sDamaged[20 + random() % (Image.size() - 20)] = static_cast<char>(random());
        EXPECT_NO_THROW(clThrownBy([&] { ReadEverything(sDamaged); }));
    }
}

}  // namespace
