/*
 * The enumerator's own value becomes the Error's number, beside the text.
 */
#include "engineerrors.h"

namespace zelvin::report {

Error engineError(EngineError which, const QString& text)
{
    return Error(int(which), text);
}

} // namespace zelvin::report
