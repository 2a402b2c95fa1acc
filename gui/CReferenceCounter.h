#pragma once
// Base of every shared toolkit object: the creator holds the first reference,
// remember adds one, forget drops one and destroys the object at zero.
// Objects live on the user-interface thread; counting is plain arithmetic.
#include <cstdint>

class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;
    virtual ~CReferenceCounter() = default;

    virtual void forget() {
        if (nbReference-- == 1) {
            delete this;
        }
    }
    virtual void remember() { nbReference++; }

    int32_t getNbReference() const { return nbReference; }

private:
    int32_t nbReference = 1;
};
