/*
 * Draws one random number after raising the lower end to at least 1.
 */
#include "random_source.h"

#include <algorithm>

namespace tavlora {

int RandomBetween(RandomSource &random, int low, int high)
{
    const int lower = std::max(low, 1);
    // RandomBetween(r, 0, 1) returns 1 without a draw.
    if (high <= lower)
        return lower;
    return random.uniform(lower, high);
}

} // namespace tavlora
