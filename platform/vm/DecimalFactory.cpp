#include "DecimalFactory.h"

#include <new>

#include "values/Decimal.h"

namespace {

class CDecimalFactory final : public IDecimalFactory {
public:
    IDecimal* piCreateDecimal(const IDecimal* piModel) override {
        return new (std::nothrow) CDecimal(piModel ? CDecimal(*piModel) : CDecimal());
    }
    void ReleaseDecimal(IDecimal* piDecimal) override { delete static_cast<CDecimal*>(piDecimal); }
};

}  // namespace

IDecimalFactory& vm::iDecimalFactory() {
    static CDecimalFactory s_clFactory;
    return s_clFactory;
}
