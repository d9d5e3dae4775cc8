// A nesting counter raised for as long as one level of work lasts, and
// lowered again however that level ends, an exception included.
#pragma once

class PdScopedDepth {
public:
    explicit PdScopedDepth(int& depth) : depth_(depth) { ++depth_; }
    ~PdScopedDepth() { --depth_; }
    PdScopedDepth(const PdScopedDepth&) = delete;
    PdScopedDepth& operator=(const PdScopedDepth&) = delete;

private:
    int& depth_;
};
