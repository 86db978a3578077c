#pragma once

#include "values/KLDSTR.h"
#include "values/ObjetComposanteBase.h"

class CCtxInfo;

/// The description of a full-text index, which is also a class of the language.
class CFTDesc final : public CObjetComposante<CFTDesc> {
public:
    /// With one reference.
    static CFTDesc* s_pclCreeObjet(CCtxInfo* pclInfo, CXError* pclError);
    bool CopieObjet(CCtxInfo* pclInfo, CXError* pclError, const CFTDesc* pclSource);

    // The properties of the language's class.
    CKLDSTR GetName(CCtxInfo* pclInfo, CXError* pclError);
    void SetName(CCtxInfo* pclInfo, CXError* pclError, CKLDSTR sName);
    CKLDSTR GetItems(CCtxInfo* pclInfo, CXError* pclError);
    void SetItems(CCtxInfo* pclInfo, CXError* pclError, CKLDSTR sItems);
    int32_t GetCaseSensitive(CCtxInfo* pclInfo, CXError* pclError);
    void SetCaseSensitive(CCtxInfo* pclInfo, CXError* pclError, int32_t bSensitive);
    int32_t GetAccentuationSensitive(CCtxInfo* pclInfo, CXError* pclError);
    void SetAccentuationSensitive(CCtxInfo* pclInfo, CXError* pclError, int32_t bSensitive);
    uint32_t GetMinimalLength(CCtxInfo* pclInfo, CXError* pclError);
    void SetMinimalLength(CCtxInfo* pclInfo, CXError* pclError, uint32_t dwLength);
    int32_t GetManageHTML(CCtxInfo* pclInfo, CXError* pclError);
    void SetManageHTML(CCtxInfo* pclInfo, CXError* pclError, int32_t bManage);
    int32_t GetManageRTF(CCtxInfo* pclInfo, CXError* pclError);
    void SetManageRTF(CCtxInfo* pclInfo, CXError* pclError, int32_t bManage);
};
