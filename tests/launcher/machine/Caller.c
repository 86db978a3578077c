/* A program in C that uses the machine of its working directory. */
#include <stdio.h>

#include "launcher/RZExtern.h"

int main(void) {
    int nResult = nRZInit(NULL);
    if (nResult != RZ_OK) return nResult;
    nResult = nRZExecute("x = %d", 6 * 7);
    printf("%d %d %s\n", nResult, nRZGetLastError(), pszRZGetLastError());
    RZRepriseErreur();
    nResult = nRZEvalue("12.5");
    printf("%d %d %s %g\n", nResult, nRZGetLastError(), pszRZGetValeurRetour(), dRZGetValeurRetour());
    RZTerm();
    return 0;
}
