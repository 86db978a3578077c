/*
 * Pins down the lookups that CSQLManager and CSQLConnexion offer as static functions: database
 * type by name and back, storage type to column code to letter, and table kind to text. No
 * connection is opened for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "native/SQLConnexion.h"
#include "native/SQLManager.h"

namespace {

TEST(SQLTypes, FindsADatabaseTypeByItsWholeNameInAnyCase) {
    // A shortened name such as "Oracl" gives 0, the same answer as an empty or null name, so the
    // match must cover the whole name.
    const std::pair<const char*, int32_t> astCases[] = {
        {"oracle", 3}, {"ORACLE", 3}, {"Oracl", 0}, {"postgresql", 17},     {"odbc", 5},
        {"Vardex", 1}, {"", 0},       {nullptr, 0}, {"Natif non defini", 8}};
    for (const auto& [pszName, nType] : astCases)
        EXPECT_EQ(CSQLManager::eGetTypeBaseByString(pszName), nType) << (pszName ? pszName : "null");
    EXPECT_STREQ(CSQLManager::pszGetTypeBaseName(5), "ODBC");
}

TEST(SQLTypes, GivesEachStorageTypeItsColumnCodeAndLetter) {
    struct stCASE {
        int32_t nStorage;
        const char* pszSource;
        int32_t nCode;
        const char* pszLetter;
    };
    // With storage 2 the source name picks the code, for example 18 for adDBTime, while adVarChar
    // and null both give 9.
    const stCASE astCases[] = {{2, "adDBDate", 17, "T"},      {2, "adDate", 17, "T"},   {2, "adDBTime", 18, "T"},
                               {2, "adDBTimeStamp", 19, "T"}, {2, "adVarChar", 9, "T"}, {2, nullptr, 9, "T"},
                               {41, nullptr, 11, "N"},        {13, nullptr, 15, "N"},   {12, nullptr, 9, "T"},
                               {16, nullptr, 4, "N"},         {35, nullptr, 3, "N"},    {37, nullptr, 1, "N"},
                               {40, nullptr, -2, "T"},        {34, nullptr, 19, "T"},   {29, nullptr, 7, "T"}};
    for (const stCASE& st : astCases) {
        const int32_t nCode = CSQLConnexion::nGetODBCTypeFromVXTYPES(st.nStorage, st.pszSource);
        EXPECT_EQ(nCode, st.nCode) << st.nStorage;
        // The letter is looked up from the code just obtained, not from the expected one.
        EXPECT_STREQ(CSQLConnexion::pszGetLettersFromODBCType(nCode), st.pszLetter) << st.nStorage;
    }
    EXPECT_STREQ(CSQLConnexion::pszToStringVLSTMode(1024), "VIEW");
    EXPECT_STREQ(CSQLConnexion::pszToStringVLSTMode(2048), "SYSTEM TABLE");
    EXPECT_STREQ(CSQLConnexion::pszToStringVLSTMode(512), "TABLE");
}

}  // namespace
