// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "client/Notifier.h"
#include "client/ServerCall.h"
#include "client/VXClient.h"

uint32_t Wrapper_AddPageToSnapShot(stServerCall&) {
    xThrowPending("Wrapper_AddPageToSnapShot");
}

uint32_t Wrapper_GetPageIdAndCurrentPosition(stServerCall&) {
    xThrowPending("Wrapper_GetPageIdAndCurrentPosition");
}

uint32_t Wrapper_ErrorDuringThreadFilling(stServerCall&) {
    xThrowPending("Wrapper_ErrorDuringThreadFilling");
}

uint32_t Wrapper_dwCreateMemoForSnapShot(stServerCall&) {
    xThrowPending("Wrapper_dwCreateMemoForSnapShot");
}
