#pragma once

#include "base/RZUnknown.h"
#include "values/KLBIN.h"

enum eLOADTYPE : int { eLoadNone = 0, eLoadFromFile = 1, eLoadFromItem = 2 };

/// Says where the content of an image or binary memo is: in bytes held here, in a file, or in an item of a record.
/// The machine makes descriptors too, so the order of the fields and of the setters is fixed. A text is null until it
/// is set, and when its copy could not be made.
class CKLMemoImage : public CRZUnknown {
public:
    using FnSupplyBinary = void(CKLMemoImage*);
    using FnSupplySourceImage = void*(CKLMemoImage*);

    CKLMemoImage() = default;
    CKLMemoImage(const CKLMemoImage&) = delete;
    CKLMemoImage& operator=(const CKLMemoImage&) = delete;
    ~CKLMemoImage() override;

    virtual void SetNomImage(const char* pszName);
    virtual void SetNomTable(const char* pszName);
    virtual void SetNomRubrique(const char* pszName);
    virtual void SetChamp(void* pControl) { m_pChamp = pControl; }
    virtual void SetCallback(void* pCallback) { m_pCallback = pCallback; }
    virtual void SetContexteVX(void* pContext) { m_pContexteVX = pContext; }
    virtual void SetNumEnr(int64_t llRecord) { m_llNumEnr = llRecord; }
    virtual void SetNomTableNumEnr(const char* pszName);
    virtual void SetNomRubriqueNumEnr(const char* pszName);
    virtual void SetBinData(const CKLBIN& clData);
    /// The supplier gives the content on demand, through SetBinData.
    virtual void SetCallbackSauveKLBin(FnSupplyBinary* pfnSupplier) { m_pfnSauveKLBin = pfnSupplier; }
    virtual void SetCallbackGetSourceImage(FnSupplySourceImage* pfnSupplier) { m_pfnGetSourceImage = pfnSupplier; }
    void SetLoadType(eLOADTYPE eType);

    operator const char*() const { return m_pszNomImage; }
    const char* pszNomImage() const { return m_pszNomImage; }
    const char* pszNomTable() const { return m_pszNomTable; }
    const char* pszNomRubrique() const { return m_pszNomRubrique; }
    void* pGetChamp() const { return m_pChamp; }
    void* pGetCallback() const { return m_pCallback; }
    void* pGetContexteVX() const { return m_pContexteVX; }
    /// -1 until it is set.
    int64_t llGetNumEnr() const { return m_llNumEnr; }
    const char* pszNomTableNumEnr() const { return m_pszNomTableNumEnr; }
    const char* pszNomRubriqueNumEnr() const { return m_pszNomRubriqueNumEnr; }
    /// Whether SetBinData was ever called.
    bool bUseKLBin() const { return m_dwFlags & ms_dwHoldsBinary; }
    /// Whether the image name is the path of a file to load.
    bool bBinaireCharge() const { return m_dwFlags & ms_dwFromFile; }
    const CKLBIN* pclGetBinData() const { return &m_clBinData; }
    /// The same, after asking the supplier when no binary was set.
    const CKLBIN* pclGetBinDataEx();
    FnSupplyBinary* pGetCallbackSauveKLBin() const { return m_pfnSauveKLBin; }
    /// What the supplier answers; null without one.
    void* piGetSourceImage() { return m_pfnGetSourceImage ? m_pfnGetSourceImage(this) : nullptr; }

private:
    static constexpr uint32_t ms_dwHoldsBinary = 0x1;
    static constexpr uint32_t ms_dwFromFile = 0x8000;

    char* m_pszNomImage = nullptr;
    char* m_pszNomTable = nullptr;
    char* m_pszNomRubrique = nullptr;
    void* m_pChamp = nullptr;
    void* m_pCallback = nullptr;
    void* m_pContexteVX = nullptr;
    int64_t m_llNumEnr = -1;
    char* m_pszNomTableNumEnr = nullptr;
    char* m_pszNomRubriqueNumEnr = nullptr;
    uint32_t m_dwFlags = 0;
    CKLBIN m_clBinData;
    FnSupplyBinary* m_pfnSauveKLBin = nullptr;
    FnSupplySourceImage* m_pfnGetSourceImage = nullptr;
};
