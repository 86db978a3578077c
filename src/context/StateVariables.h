// What a program reads and writes as V.*, SQL.*, VUtilisateur.* and the like. The machine reaches each field through
// its address, so each has exactly the width that src/component/tables/variables.txt declares: a truth value is 32
// bits.
#pragma once

#include <cstdint>

#include "values/KLBIN.h"
#include "values/KLDSTR.h"
#include "values/KLDSTRArray.h"

struct stUTILISATEUR {
    CKLDSTR Login;
    CKLDSTR MotDePasse;
    CKLDSTR NomComplet;
    CKLDSTR Email;
    CKLDSTR Telephone;
    CKLBIN Photo;
    CKLDSTR Groupes;
    CKLDSTR Description;
    int32_t bPasswordSet = 0;  ///< The program has written the password.
    int32_t CompteActif = 1;
    int32_t SuperUtilisateur = 0;
    uint32_t DureeDeValidite = 0;
    char DateExpiration[9] = {};
    CKLDSTR InfoCreation;
};

struct stGROUPE {
    CKLDSTR Nom;
    CKLDSTR Description;
    CKLDSTR Utilisateurs;
};

struct stTASK {
    CKLDSTR Description;
    CKLDSTR Mois = "*";
    CKLDSTR JourDuMois = "*";
    CKLDSTR JourDeLaSemaine = "*";
    CKLDSTR Heure = "0";
    CKLDSTR Minute = "0";
    int32_t JourDuMoisOuDeLaSemaine = 1;
    int32_t NombreExecution = 0;
};

struct _STVARSQLXX_55 {
    int32_t EnDehors = 0;
    CKLDSTR Base;
    int32_t Connexion = 0;
    int64_t EnCours = 0;
    CKLDSTR Erreur;
    CKLDSTR MesErreur;
    int32_t NbCol = 0;
    int64_t NbLig = 0;
    int32_t Requete = 0;
    int32_t RecupEnCours = 0;
    CKLDSTRArray TitreCol{10, 10};
    int64_t IdAuto = 0;
    int32_t HandleODBC = -1;  ///< The number of the connection that has the handle; refreshed at each access.
};

struct _stCONFIGURATIONRPCEX {
    static constexpr int32_t nDefaultPageSize = 100;

    int32_t Port = 5001;
    int32_t Cryptage = 0;
    CKLDSTR CleSecurite;
    int32_t DelaiReponse = 0;
    int32_t TaillePage = nDefaultPageSize;
};

/// The answers that a trigger leaves in V.AFaire.
namespace todo {
inline constexpr char Abandon = 'A';  ///< the command succeeds without writing
inline constexpr char Error = 'E';
}  // namespace todo

/// The variables that the copy of a context takes over as they are, with the values of a new context.
class CStateVariables {
protected:
    static constexpr int64_t llDefaultReindexLimit = 100000;

    int32_t m_nVErreur = 0;
    int32_t m_bVErrIgnore = 0;
    int32_t m_bVErrPasse = 0;
    int32_t m_nVErreurInt = 0;
    int32_t m_nVEchange = 0;
    CKLDSTR m_sVExt;
    int64_t m_llVGen = 0;
    int32_t m_nVJnl = 0;
    int32_t m_nVLenr = 0;
    int32_t m_nVMemo = 0;
    int64_t m_llVNbEnr = 0;
    int64_t m_llVNbSup = 0;
    CKLDSTR m_sVRep;
    int32_t m_bVEnDehors = 1;
    int32_t m_bVTrouve = 0;
    int32_t m_bVDoublon = 0;
    int64_t m_llVNumEnr = 0;
    int32_t m_nVIntegrite = 0;
    CKLDSTR m_sVCommentaire;
    CKLDSTR m_sVNomFichier;
    int64_t m_llVLimiteReindexationAutomatique = llDefaultReindexLimit;
    int32_t m_bVReindexationAutomatiqueVisible = 1;
    int32_t m_bVActif = 0;
    int32_t m_bVSup = 0;
    int32_t m_bVBloque = 0;
    char m_cVModeBlocage = 'A';
    int32_t m_nVNbEssaisLecture = 50;
    int32_t m_nVNbEssais = 50;
    int32_t m_nVNbEssaisMessage = 5;
    int32_t m_nVNiveau = 0;
    char m_cVAction = 'A';
    CKLDSTR m_sVFonctionTrigger;
    char m_cVAFaire = 0;

    int32_t m_nVTrsIDInterne = -1;
    CKLDSTR m_sVTrsPoste;
    CKLDSTR m_sVTrsNomApplication;
    CKLDSTR m_sVTrsNomMachine;
    CKLDSTR m_sPoste;  ///< The name that VPoste gave.
    _stCONFIGURATIONRPCEX m_stConfigRPC;
};
