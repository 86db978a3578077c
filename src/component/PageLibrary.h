// The binding of the page library of web applications. The engine exports it and makes no use of it itself.
#pragma once

#include "component/Exports.h"
#include "host/PageGate.h"

/// Binds the gate that the registry gives. Every call, even a failed one, is ended by one PAGE_Term; while a failed
/// first one is not ended, the next ones fail too.
VX_EXPORT bool PAGE_bInit(ILibShop* piLibShop, CXError* pclError);
/// Binds a gate that is already at hand.
VX_EXPORT bool PAGE_bInit(IPageGate* piGate, void* hLibrary, ILibShop* piLibShop, CXError* pclError);
VX_EXPORT void PAGE_Term();

VX_EXPORT bool PAGE_bPCodeAvailable(uint32_t dwObjectId, int32_t nProcessKind);
VX_EXPORT bool bEstObjetPAGE(IObjetAPCode* piObject);
// These two give the caller no reference.
VX_EXPORT IWebCommun* _pIGetWebCommun_NOREF(IObjetAPCode* piObject);
VX_EXPORT IObjetWeb* _pIGetColonneDeTableWeb_NOREF(IObjetAPCode* piObject);
VX_EXPORT bool bGetProp_MultiObjPage(IObjetAPCode* piObject, int32_t nOuterProperty, int32_t nProperty, CAny* pclValue,
                                     CXError* pclError);
