// Filters, which the local access applies: by bounds on an item, by a condition, and their activation.
#include <string>
#include <vector>

#include "access/DataAccess.h"
#include "base/AUString.h"
#include "base/Ref.h"
#include "base/XMalloc.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "items/RecordedPosition.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "storage/VXConvertKey.h"
#include "values/Any.h"

namespace {

/// A text in the form of the client's choice, kept until the request ends.
struct stEitherText {
    std::string sAnsi;
    std::wstring swWide;
    // True until a text is read, so a condition that did not come is passed on as null and not as
    // an empty text.
    bool bNull = true;
    bool bWide = false;

    // Null is tested first, whichever form is set: an empty text and an absent one stay distinct
    // for the local access.
    CAUStringManip clGet() const {
        if (bNull) return nullptr;
        return bWide ? CAUStringManip(swWide.c_str()) : CAUStringManip(sAnsi.c_str());
    }
};

// A leading byte chooses the form. The narrow form is an optional text and can be null; the wide
// form is a block of 16-bit little-endian units and is never null, so an empty block gives an
// empty text.
stEitherText stReadEitherText(CFieldReader& clFields) {
    stEitherText stText;
    stText.bWide = clFields.Read<uint8_t>() != 0;
    if (!stText.bWide) {
        const char* pszText = clFields.xpszText();
        stText.bNull = !pszText;
        if (pszText) stText.sAnsi = pszText;
        return stText;
    }
    const auto abyUnits = clFields.xabyBlock();
    stText.bNull = false;
    // Testing i + 1 keeps each two-byte load inside the block and also holds for an empty one.
    // With 5 bytes, units are read at 0 and 2, and the byte at 4 is left out.
    for (size_t i = 0; i + 1 < abyUnits.size(); i += 2) {
        const auto wUnit = LoadLE<uint16_t>(abyUnits.data() + i);
        // The text ends at the first zero unit, even if the block goes on.
        if (wUnit == 0) break;
        stText.swWide += static_cast<wchar_t>(wUnit);
    }
    return stText;
}

/// The first part of the reply: the text that the local access gives, as an optional text.
void AnswerText(stRequest& stCall, char* pszOwned) {
    // Takes over the text, so that it is released on every way out, also when adding the part
    // throws.
    const CHeapPtr<char> pszText(pszOwned);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::SetString(&clPart, pszText.get()); });
}

// Shared by the three requests that filter by bounds. With bValues the bounds come as typed values
// and the chosen text is answered; without it they come as key bytes. The key branch passes on
// only the narrow condition, so bEitherText may be set only together with bValues.
uint32_t ServeBounds(stRequest& stCall, bool bValues, bool bEitherText) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const char* pszItem = stCall.clFields.xpszText();
    const std::string sItem = pszItem ? pszItem : "";
    const bool bIncludeMin = stCall.clFields.Read<int32_t>() != 0;
    const bool bIncludeMax = stCall.clFields.Read<int32_t>() != 0;
    // Without the choice of form there is no leading byte, and the field is read directly as an
    // optional narrow text.
    const stEitherText stCondition = bEitherText ? stReadEitherText(stCall.clFields) : [&] {
        stEitherText stText;
        const char* pszText = stCall.clFields.xpszText();
        stText.bNull = !pszText;
        if (pszText) stText.sAnsi = pszText;
        return stText;
    }();
    // These two fields have no use here, but must be read to bring the reader to the body.
    stCall.clFields.Read<int32_t>();
    stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    CRZBuffer& clBounds = *clParts.pclGetRZBufferPartie(0, false);

    CDataAccess& clAccess = clUse.clGet();
    char* pszChosen = nullptr;
    if (bValues) {
        // Both bounds are decoded, the lower first, before the access is called: a malformed one
        // refuses the request with the filter as it was.
        CAny clMin, clMax;
        const uint32_t dwFlags = CSerialiseClientServeur::nComToXErrorFlags(stCall.clPeer.pclGetForm());
        if (!CSerializeRPC::bDeserializeCAny(&clBounds, &clMin, dwFlags) ||
            !CSerializeRPC::bDeserializeCAny(&clBounds, &clMax, dwFlags))
            xThrowInvalidMessage(stCall.clPeer.pszGetName());
        // A bound that the client left out comes as an empty value that it does not include: it is no bound.
        const auto pclBound = [](const CAny& clBound, bool bIncluded) {
            // An empty lower value with bIncludeMin false becomes null, an open end. The same
            // empty value with bIncludeMin true stays a bound, and so does any value that is not
            // empty.
            return !bIncluded && clBound.bIsEmpty() ? nullptr : &clBound;
        };
        pszChosen = clAccess.xpzVFiltre(sItem.c_str(), pclBound(clMin, bIncludeMin), bIncludeMin,
                                        pclBound(clMax, bIncludeMax), bIncludeMax, stCondition.clGet(), true);
    } else {
        // Each key is its byte count followed by its bytes, the lower key before the upper, so
        // these four reads must keep their order.
        const uint32_t nMin = CSerializeRPC::xdwGetCount(&clBounds, 1);
        const uint8_t* pbyMin = clBounds.xpbyTake(nMin);
        const uint32_t nMax = CSerializeRPC::xdwGetCount(&clBounds, 1);
        const uint8_t* pbyMax = clBounds.xpbyTake(nMax);
        pszChosen = clAccess.xpzVFiltre(
            sItem.c_str(), pbyMin, static_cast<int>(nMin), bIncludeMin, pbyMax, static_cast<int>(nMax), bIncludeMax,
            stCondition.bNull ? nullptr : stCondition.sAnsi.c_str(), true, keyconversion::UTF16);
    }
    // Set only once the access has taken the filter; if the call throws, the flag keeps its
    // earlier value.
    clUse.stGet().bFilterActive = true;
    if (bValues) {
        AnswerText(stCall, pszChosen);
        return reply::Answer;
    }
    // This form has no place for the text in its reply, but the text is still owned here and must
    // be released.
    const CHeapPtr<char> pszIgnored(pszChosen);
    return reply::Done;
}

// Bounds as key bytes with a narrow condition; the reply carries no text.
uint32_t dwVFiltre(stRequest& stCall) {
    return ServeBounds(stCall, false, false);
}

uint32_t dwVFiltreCAny(stRequest& stCall) {
    return ServeBounds(stCall, true, false);
}

// Unlike the form above, the condition is preceded by the byte that tells narrow from wide.
uint32_t dwVFiltreCAnyAU(stRequest& stCall) {
    return ServeBounds(stCall, true, true);
}

/// The local access chooses the item to browse, whose name is the answer.
uint32_t ServeCondition(stRequest& stCall, bool bEitherText) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    // Read only to reach the condition that follows it.
    stCall.clFields.Read<uint32_t>();
    stEitherText stCondition;
    if (bEitherText) {
        stCondition = stReadEitherText(stCall.clFields);
    } else {
        const char* pszText = stCall.clFields.xpszText();
        stCondition.bNull = !pszText;
        if (pszText) stCondition.sAnsi = pszText;
    }
    AnswerText(stCall, clUse.clGet().xpzVFiltre(stCondition.clGet()));
    clUse.stGet().bFilterActive = true;
    return reply::Answer;
}

uint32_t dwpzVFiltre(stRequest& stCall) {
    return ServeCondition(stCall, false);
}

uint32_t dwpzVFiltreAU(stRequest& stCall) {
    return ServeCondition(stCall, true);
}

/// The pages that name their position get it back, in their order: a position here is a record and a key, which the
/// filter leaves where they are.
uint32_t dwFilterActivation(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto nPages = stCall.clFields.Read<uint32_t>();
    const bool bActivate = stCall.clFields.Read<int32_t>() != 0;
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    std::vector<CRef<CRecordedPosition>> apclPositions;
    // The body's part is asked for only when pages are announced; a request without pages needs
    // none.
    if (nPages != 0) {
        CRZBuffer& clEntries = *clParts.pclGetRZBufferPartie(0, false);
        // The form in which this request always carries them.
        constexpr uint32_t dwForm = positionopt::ServerOwned | positionopt::KeepFilterFlags;
        for (uint32_t i = 0; i < nPages; ++i) {
            // Each entry starts with a number and a text that are not used here; both must be
            // passed over to reach the position.
            clEntries.Read<uint32_t>();
            clEntries.xpszGetString();
            // All positions are read before the filter is switched, so an entry that throws while
            // being read leaves the filter and its flag unchanged.
            apclPositions.push_back(CRef<CRecordedPosition>::Share(
                CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(&clEntries, pclForm, dwForm)));
        }
    }
    if (bActivate)
        clUse.clGet().xVActiveFiltre(nullptr);
    else
        clUse.clGet().xVDesactiveFiltre(nullptr);
    // Follows the request in both directions, and only after the access has made the switch.
    clUse.stGet().bFilterActive = bActivate;
    // With no pages there is nothing to give back and the reply has no part. With 3 pages, the one
    // part holds three positions in the order of the request, without the number and text that
    // came with each.
    if (apclPositions.empty()) return reply::Done;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        for (const CRef<CRecordedPosition>& pclPosition : apclPositions)
            if (!pclPosition->bSerializeCS(&clPart, pclForm, 0)) xThrowInvalidMessage();
    });
    return reply::Answer;
}

// Binds each function of the protocol to its handler; a handler that is not listed here is not
// reachable from outside, as all of them are local to this file.
constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VFiltre, dwVFiltre},
    {eFUNCTION::VFiltreCAny, dwVFiltreCAny},
    {eFUNCTION::VFiltreCAnyAU, dwVFiltreCAnyAU},
    {eFUNCTION::VFiltreCondition, dwpzVFiltre},
    {eFUNCTION::VFiltreConditionAU, dwpzVFiltreAU},
    {eFUNCTION::FilterActivation, dwFilterActivation},
};

}  // namespace

// The span refers to a constant table of static duration, so the caller may keep it.
std::span<const stFunctionRow> astFilterFunctions() {
    return gastRows;
}
