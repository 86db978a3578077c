// Values of the language in a message.
#include <algorithm>
#include <memory>
#include <string>

#include "client/SerializeRPC.h"
#include "values/Any.h"
#include "values/Decimal.h"
#include "values/KLDSTR.h"

namespace {

constexpr uint32_t dwDecimalSize = 18;

bool bIsWide(uint16_t wCode) {
    return wCode == type::UnicodeString || wCode == type::WideText;
}

bool bHoldsObject(uint16_t wCode) {
    return wCode == type::MemoImage || wCode == type::Conveyor || wCode == type::Font || wCode == type::Array ||
           wCode == type::Object || wCode == type::ComponentObject;
}

bool bHasStringFlags(uint16_t wCode, uint32_t dwFlags) {
    return (dwFlags & rpcflag::StringFlags) && (wCode == type::AnsiString || wCode == type::UnicodeString);
}

void WriteData(CRZBuffer& clBuffer, const CAny& clValue) {
    const std::string_view svData = bHoldsObject(clValue.wGetType()) ? "" : clValue.svGetUtilData();
    if (!bIsWide(clValue.wGetType())) {
        clBuffer << static_cast<uint32_t>(svData.size());
        clBuffer.Set(svData.data(), static_cast<uint32_t>(svData.size()));
        return;
    }
    const std::wstring_view svText(reinterpret_cast<const wchar_t*>(svData.data()), svData.size() / sizeof(wchar_t));
    clBuffer << static_cast<uint32_t>(svText.size() * sizeof(uint16_t));
    for (const wchar_t wcCharacter : svText) clBuffer << static_cast<uint16_t>(wcCharacter);
}

void SetFromData(CAny& clValue, const uint8_t* pbyData, uint32_t dwSize) {
    const uint16_t wCode = clValue.wGetType();
    if (bIsWide(wCode)) {
        std::wstring strText(dwSize / sizeof(uint16_t), L'\0');
        for (size_t i = 0; i < strText.size(); ++i) strText[i] = LoadLE<uint16_t>(pbyData + i * sizeof(uint16_t));
        if (wCode == type::WideText)
            clValue.SetValue(strText.c_str());
        else
            clValue.SetValue(strText.c_str(), static_cast<uint32_t>(strText.size() * sizeof(wchar_t)));
    } else if (wCode == type::Text) {
        clValue.SetValue(std::string(reinterpret_cast<const char*>(pbyData), dwSize).c_str());
    } else if (wCode == type::AnsiString || wCode == type::Binary) {
        clValue.SetValue(pbyData, dwSize);
    } else {
        // These types read their own size, whatever they are told.
        stValueArea stPadded;
        const uint32_t dwKept = std::min<uint32_t>(dwSize, sizeof stPadded - 1);
        std::copy_n(pbyData, dwKept, stPadded.abyBytes);
        clValue.SetValue(stPadded.abyBytes, dwKept);
    }
}

void SetStringFlags(CKLDSTRBase& clString, uint32_t dwFlags) {
    if (clString.pbyGetData() && !clString.bIsShared()) stStrMemHeader::s_stOf(clString.pbyGetData()).dwFlags = dwFlags;
}

}  // namespace

bool CSerializeRPC::bSerializeCAny(CRZBuffer* pclBuffer, const CAny* pclValue, uint32_t dwFlags) {
    *pclBuffer << pclValue->wGetTypeWord();
    if (pclValue->wGetType() == type::Decimal) {
        uint8_t abyDecimal[dwDecimalSize] = {};
        if (const IDecimal* piDecimal = pclValue->Get<IDecimal*>()) piDecimal->GetPSB(abyDecimal);
        pclBuffer->Set(abyDecimal, dwDecimalSize);
        return true;
    }
    WriteData(*pclBuffer, *pclValue);
    if (bHasStringFlags(pclValue->wGetType(), dwFlags)) *pclBuffer << pclValue->clGetDSTR().dwGetFlags();
    return true;
}

bool CSerializeRPC::bDeserializeCAny(CRZBuffer* pclBuffer, CAny* pclValue, uint32_t dwFlags) {
    const auto wTypeWord = pclBuffer->Read<uint16_t>();
    const uint16_t wCode = wTypeWord & type::CodeMask;
    if (wCode == type::Decimal) {
        const uint8_t* pbyDecimal = pclBuffer->xpbyTake(dwDecimalSize);
        pclValue->__SetType(type::Decimal);
        if (pclValue->wGetTypeWord() == type::Decimal) pclValue->Get<IDecimal*>()->SetPSB(pbyDecimal);
        return true;
    }

    const auto dwSize = pclBuffer->Read<uint32_t>();
    const uint8_t* pbyData = pclBuffer->xpbyTake(dwSize);
    if (bHoldsObject(wCode) && dwSize != 0) xThrowInvalidMessage();
    pclValue->Vide();
    pclValue->__SetType(wCode == type::Buffer ? type::Binary : wCode);
    if (!pclValue->bIsEmpty() && !bHoldsObject(wCode)) SetFromData(*pclValue, pbyData, dwSize);
    pclValue->SetFlags(wTypeWord);
    if (bHasStringFlags(wCode, dwFlags)) SetStringFlags(pclValue->clGetDSTR(), pclBuffer->Read<uint32_t>());
    return true;
}

bool CSerializeRPC::bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const CAny* pclValues) {
    *pclBuffer << serial::Value << nCount;
    for (uint32_t i = 0; i < nCount; ++i) {
        if (pclValues)
            bSerializeCAny(&(*pclBuffer << serial::Value), pclValues + i, 0);
        else
            bSerializeNULL(pclBuffer);
    }
    return true;
}

bool CSerializeRPC::bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const CAny* const* ppclValues) {
    return bSerializetabCAny(pclBuffer, nCount, ppclValues ? *ppclValues : nullptr);
}

bool CSerializeRPC::bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const char* const* ppszTexts) {
    *pclBuffer << serial::Value << nCount;
    CAny clText;
    for (uint32_t i = 0; i < nCount; ++i) {
        if (ppszTexts[i]) {
            clText.SetText(ppszTexts[i]);
            bSerializeCAny(&(*pclBuffer << serial::Value), &clText, 0);
        } else {
            bSerializeNULL(pclBuffer);
        }
    }
    return true;
}

bool CSerializeRPC::bDeserializetabCAny(CRZBuffer* pclBuffer, uint32_t* pnCount, CAny** ppclValues) {
    pclBuffer->Read<eSERIALIZATION>();
    const uint32_t nCount = xdwGetCount(pclBuffer, sizeof(eSERIALIZATION));
    std::unique_ptr<CAny[]> aclValues(nCount ? new CAny[nCount] : nullptr);
    for (uint32_t i = 0; i < nCount; ++i) {
        if (pclBuffer->Read<eSERIALIZATION>() == serial::Value)
            bDeserializeCAny(pclBuffer, &aclValues[i], 0);
        else
            aclValues[i].SetNull();
    }
    *pnCount = nCount;
    *ppclValues = aclValues.release();
    return true;
}
