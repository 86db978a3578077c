// What the engine is told about the product and the libraries around it. Written while they are loaded only.
#pragma once

#include <cstdint>

class ICollecteurTopo;
class IGlobalFactory;
class ILibShop;

/// The product settings, which the machine gives at the first execution::Initialise.
class CInformationDLL {
public:
    static inline int32_t ms_nCodeProduitExecution = 0;
    static inline int32_t ms_nCodeProduitReel = 0;
    static inline int32_t ms_nLangueInterne = 12;
    static inline const char* ms_pszNomProduit = "Tavrin";
    static inline uint32_t ms_dwOptions = 0;
    static inline ILibShop* ms_piLibShop = nullptr;
    static inline IGlobalFactory* ms_piGlobalFactory = nullptr;
    static inline ICollecteurTopo* ms_piCollecteurTopo = nullptr;
    static inline uint32_t ms_dwVersionActive = 14;
};

/// The engine's own library handle.
inline void* ghInstanceDll = nullptr;

// The version that each library answered in its handshake; 0 until then.
inline uint32_t gnIDOLEDB, gnIDSQLS, gnIDSSCE, gnIDORA, gnIDOLITE, gnIDAS400, gnIDSQL, gnIDXBASE, gnIDMYSQL,
    gnIDPOSTGRESQL, gnIDINFORMIX, gnIDDB2, gnIDSYBASE, gnIDPROGRESS, gnIDXML, gnIDODH;
