#pragma once

#include <cstdint>
#include <random>

namespace tavlora {

// Where chance comes from. The program uses a generator seeded once at start; tests seed their own.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform whole number in low..high (low <= high).
    virtual int uniform(int low, int high) = 0;
};

class MtRandomSource : public RandomSource {
public:
    explicit MtRandomSource(std::uint32_t seed)
        : m_engine(seed)
    {}
    int uniform(int low, int high) override
    {
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }

private:
    std::mt19937 m_engine;
};

// A uniform draw over max(low, 1)..high: one draw, no retry loop. When high is below that lower
// end the lower end itself is returned.
int RandomBetween(RandomSource &random, int low, int high);

} // namespace tavlora
