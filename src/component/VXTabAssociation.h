#pragma once

/// A program's record buffers by file name, without regard to case. The buffers stay the program's.
class [[gnu::visibility("default")]] CVXTabAssociation {
public:
    explicit CVXTabAssociation(unsigned nGrowthStep);
    CVXTabAssociation(const CVXTabAssociation&) = delete;
    CVXTabAssociation& operator=(const CVXTabAssociation&) = delete;
    virtual ~CVXTabAssociation();

    /// False when the name has a buffer already, or memory is short.
    virtual bool bAssociate(const char* pszFile, void* pBuffer, unsigned nSize);
    /// Either pointer may be null. An unknown name gives false, null and 0.
    virtual bool bGetAssociation(const char* pszFile, void** ppBuffer, unsigned* pnSize) const;
    virtual bool bDeleteAssociation(const char* pszFile);

protected:
    /// A failure leaves the table as it was.
    virtual bool _bGrow();

private:
    struct stEntry;

    stEntry* __pstFind(const char* pszFile) const;

    unsigned m_nCount = 0;
    unsigned m_nCapacity = 0;
    unsigned m_nGrowthStep;
    stEntry* m_astEntries = nullptr;
};
