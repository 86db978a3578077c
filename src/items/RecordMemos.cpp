// The memo list of a record.

#include "items/Record.h"
#include "storage/CopyContext.h"
#include "storage/Memo.h"

CRecordE::_stMEMODEFINE& CRecord::_stGrowMemoList(uint32_t i) {
    if (i >= m_tabMemos.size()) m_tabMemos.resize(size_t{i} + 1);
    return m_tabMemos[i];
}

void CRecord::SetMemo(uint32_t i, CMemo* pclMemo) {
    auto pclHeld = CRef<CMemo>::Share(pclMemo);
    _stGrowMemoList(i).pclMemo = std::move(pclHeld);
}

void CRecord::SetFileDataRead(uint32_t i) {
    _stGrowMemoList(i).byState |= MemoFileDataRead;
}

void CRecord::SetUserDataDefined(uint32_t i) {
    _stGrowMemoList(i).byState |= MemoUserDataDefined;
}

void CRecord::UnsetFileDataRead(uint32_t i) {
    if (i < m_tabMemos.size()) m_tabMemos[i].byState &= ~MemoFileDataRead;
}

void CRecord::UnsetUserDataDefined(uint32_t i) {
    if (i < m_tabMemos.size()) m_tabMemos[i].byState &= ~MemoUserDataDefined;
}

void CRecord::DestroyMemo(uint32_t i, bool bClearRead) {
    if (i >= m_tabMemos.size()) return;
    m_tabMemos[i].pclMemo.Reset();
    if (bClearRead) UnsetFileDataRead(i);
}

void CRecord::DestroyAllMemo(bool bClearRead) {
    for (uint32_t i = nGetTabMemoSize(); i > 0; --i) DestroyMemo(i - 1, bClearRead);
}

void CRecord::CopyMemo(CRecord* pclSource, uint32_t nSourceIndex, uint32_t nIndex) {
    _stGrowMemoList(nIndex);
    m_tabMemos[nIndex] = nSourceIndex < pclSource->nGetTabMemoSize()
                             ? std::exchange(pclSource->m_tabMemos[nSourceIndex], {})
                             : _stMEMODEFINE{};
}

void CRecord::_xpclCopyMemoList(MemoList* ptabTarget, const MemoList* ptabSource) {
    if (ptabTarget->size() < ptabSource->size()) ptabTarget->resize(ptabSource->size());
    for (size_t i = 0; i < ptabTarget->size(); ++i) {
        _stMEMODEFINE& stTarget = (*ptabTarget)[i];
        const CMemo* pclSource = i < ptabSource->size() ? (*ptabSource)[i].pclMemo.get() : nullptr;
        if (!pclSource) {
            // A memo that the program emptied has no object, and its mark is all that says so.
            stTarget = {nullptr, i < ptabSource->size() ? (*ptabSource)[i].byState : uint8_t{0}};
            continue;
        }
        if (stTarget.pclMemo && stTarget.pclMemo->bIsBinary() == pclSource->bIsBinary())
            stTarget.pclMemo->xCopyMembers(pclSource);
        else
            stTarget.pclMemo = pclSource->xpclGetCopy();
        stTarget.byState = (*ptabSource)[i].byState;
    }
}

uint32_t CRecord::_dwSizeOfMemos() const {
    uint32_t dwSize = nGetTabMemoSize() * sizeof(_stMEMODEFINE);
    for (const _stMEMODEFINE& stEntry : m_tabMemos)
        if (stEntry.pclMemo) dwSize += stEntry.pclMemo->dwSizeOf();
    return dwSize;
}

// The value size follows the image, which the derived record copies.
void CRecord::vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                            ICopyContextInfo* piInfo, uint32_t dwOptions) {
    xRegisterCopy(pclMap, pclSource, this);
    m_llRecNum = pclSource->m_llRecNum;
    m_oOffset = pclSource->m_oOffset;
    SetFile(pclSource->m_pclFile, pclSource->m_pclFileBuffer);
    m_tabMemos.resize(pclSource->m_tabMemos.size());
    for (uint32_t i = 0; i < nGetTabMemoSize(); ++i) {
        SetMemo(i, xpclCopyOf(pclSource->pclGetMemo(i), pclContext, pclMap, piInfo, dwOptions));
        m_tabMemos[i].byState = pclSource->byGetMemoDefine(i);
    }
}
