// The model comparison of the engine fuzz harness.
//
// Equality: a line counts as its bytes without CR; blanks (bytes up to 0x20
// other than 0x1A, the LF among them) are dropped everywhere, or at the
// start, or after the last non-blank, as the options say, and letters are
// folded when case does not matter. Matching: lines whose key occurs once in
// each file pair up; then, for the beginnings of both files, every pair in
// File A order and the ends of both files, equal free neighbours are paired
// forwards, then backwards. With "Match repeated lines", the in-order
// blocks are chosen as ordering chooses them (the longest block inside the
// range, the first of equal length, then both sides), and each gap between
// them is matched as lists of its free lines: keys once in each list pair
// along the longest rising chain (of equal lengths, the one that ends last
// in File A, each link to the latest possible one before it), each chain
// pair grows forwards then backwards over equal free neighbours, and the
// stretches between pairs repeat this down to three levels; a gap without
// such keys, or deeper, pairs its equal first and last lines and then,
// when p*q <= 64*(p+q), a longest common subsequence read back from the
// end: a File B line is left out while that keeps the length, then a File
// A line, else the two pair. Colouring: each block, in File A order, takes the
// smallest slot that neither its File A predecessor nor its File B
// neighbours hold. Ordering: the longest same-slot run of in-range lines
// (the first of equal length) stays in place; both sides recurse; a range
// without one is merged unmatched-A, unmatched-B, moved-A block, moved-B
// block, over again. Offsets: the lines of each text follow one another, a
// file's text ends with one end byte, whether it had one or got one.
#include "engine_model.h"
#include "fuzzpair.h"

#include <algorithm>
#include <map>
static bool isBlank(unsigned char c)
{
    return c <= 0x20 && c != 0x1A;
}

std::vector<std::string> modelLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    size_t end = !text.empty() && (unsigned char)text.back() == 0x1A ? text.size() - 1 : text.size();
    for (size_t i = 0; i < end; i++) {
        char c = text[i];
        line += c;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string modelKey(const std::string &line, const ModelOptions &options)
{
    std::string counted;
    size_t i = 0;
    if (options.ignoreLeading)
        while (i < line.size() && isBlank((unsigned char)line[i]) && line[i] != '\n') i++;
    for (; i < line.size(); i++) {
        unsigned char c = (unsigned char)line[i];
        if (c == '\r' || (options.ignoreAll && isBlank(c))) continue;
        if (!options.caseSensitive && c >= 'A' && c <= 'Z') c = (unsigned char)(c + 0x20);
        counted += (char)c;
    }
    if (options.ignoreTrailing && !options.ignoreAll)
        while (!counted.empty() && isBlank((unsigned char)counted.back())) counted.pop_back();
    return counted;
}

namespace {

struct Model {
    long nA, n;
    std::vector<std::string> key;
    std::vector<long> partner;
    std::vector<int> fore, back;
    std::vector<long> composite;
    bool interleave;

    bool free(long x) const { return partner[(size_t)x] == 0; }
    void pair(long x, long y) { partner[(size_t)x] = y, partner[(size_t)y] = x; }

    void pairUnique()
    {
        std::map<std::string, long> countA, countB, lineA, lineB;
        for (long x = 1; x <= nA; x++) countA[key[(size_t)x]]++, lineA[key[(size_t)x]] = x;
        for (long y = nA + 1; y <= n; y++) countB[key[(size_t)y]]++, lineB[key[(size_t)y]] = y;
        for (const auto &[k, count] : countA)
            if (count == 1 && countB.count(k) != 0 && countB[k] == 1) pair(lineA[k], lineB[k]);
    }

    void extendFrom(long i, long k)
    {
        for (long j = 1; k + j <= n && i + j <= nA; j++) {
            if (key[(size_t)(i + j)] != key[(size_t)(k + j)] || !free(i + j) || !free(k + j)) break;
            pair(i + j, k + j);
        }
        for (long j = -1; k + j > nA && i + j > 0; j--) {
            if (key[(size_t)(i + j)] != key[(size_t)(k + j)] || !free(i + j) || !free(k + j)) break;
            pair(i + j, k + j);
        }
    }

    void extend()
    {
        for (long i = 0; i <= nA + 1; i++) {
            long k = i == 0 ? nA : i == nA + 1 ? n + 1 : partner[(size_t)i];
            if (k != 0) extendFrom(i, k);
        }
    }

    // The in-order blocks, chosen by plain recursion: the longest block
    // wholly inside the range (the first of equal length) stays.
    void chooseKept(long aLo, long aHi, long bLo, long bHi, std::vector<bool> &kept)
    {
        long bestStart = 0, bestLength = 0, runStart = 0, runLength = 0;
        for (long x = aLo; x <= aHi; x++) {
            long p = partner[(size_t)x];
            if (p < bLo || p > bHi) {
                runLength = 0;
                continue;
            }
            if (runLength > 0 && partner[(size_t)(x - 1)] + 1 == p)
                runLength++;
            else
                runStart = x, runLength = 1;
            if (runLength > bestLength) bestStart = runStart, bestLength = runLength;
        }
        if (bestLength == 0) return;
        long s = bestStart, e = bestStart + bestLength - 1;
        for (long x = s; x <= e; x++) kept[(size_t)x] = true;
        chooseKept(aLo, s - 1, bLo, partner[(size_t)s] - 1, kept);
        chooseKept(e + 1, aHi, partner[(size_t)e] + 1, bHi, kept);
    }

    bool same(long x, long y) const { return key[(size_t)x] == key[(size_t)y]; }

    typedef std::vector<long> List; // a gap's free lines of one file, in order

    void growInList(const List &a, const List &b, long i, long j)
    {
        for (long s = i + 1, t = j + 1; s < (long)a.size() && t < (long)b.size(); s++, t++) {
            long x = a[(size_t)s], y = b[(size_t)t];
            if (!free(x) || !free(y) || !same(x, y)) break;
            pair(x, y);
        }
        for (long s = i - 1, t = j - 1; s >= 0 && t >= 0; s--, t--) {
            long x = a[(size_t)s], y = b[(size_t)t];
            if (!free(x) || !free(y) || !same(x, y)) break;
            pair(x, y);
        }
    }

    void commonSubsequence(const List &a, const List &b)
    {
        size_t p = a.size(), q = b.size();
        if (p == 0 || q == 0 || p * q > 64 * (p + q)) return;
        std::vector<std::vector<int>> length(p + 1, std::vector<int>(q + 1, 0));
        for (size_t i = 1; i <= p; i++)
            for (size_t j = 1; j <= q; j++)
                length[i][j] = same(a[i - 1], b[j - 1]) ? length[i - 1][j - 1] + 1
                                                        : std::max(length[i - 1][j], length[i][j - 1]);
        for (size_t i = p, j = q; i > 0 && j > 0;) {
            if (length[i][j] == length[i][j - 1])
                j--;
            else if (length[i][j] == length[i - 1][j])
                i--;
            else
                pair(a[i - 1], b[j - 1]), i--, j--;
        }
    }

    void matchGap(const List &a, const List &b, int level)
    {
        if (a.empty() || b.empty()) return;
        if (level <= 3) {
            std::map<std::string, long> countA, countB, placeB;
            for (long x : a) countA[key[(size_t)x]]++;
            for (size_t j = 0; j < b.size(); j++)
                countB[key[(size_t)b[j]]]++, placeB[key[(size_t)b[j]]] = (long)j;
            std::vector<std::pair<long, long>> candidates; // positions in a and b
            for (size_t i = 0; i < a.size(); i++) {
                const std::string &k = key[(size_t)a[i]];
                if (countA[k] == 1 && countB[k] == 1) candidates.push_back({(long)i, placeB[k]});
            }
            if (!candidates.empty()) {
                size_t c = candidates.size();
                std::vector<long> chain(c), before(c, -1);
                long longest = 0, end = -1;
                for (size_t i = 0; i < c; i++) {
                    chain[i] = 1;
                    for (size_t j = 0; j < i; j++)
                        if (candidates[j].second < candidates[i].second && chain[j] + 1 > chain[i])
                            chain[i] = chain[j] + 1;
                    for (size_t j = 0; j < i; j++)
                        if (candidates[j].second < candidates[i].second && chain[j] == chain[i] - 1)
                            before[i] = (long)j;
                    if (chain[i] >= longest) longest = chain[i], end = (long)i;
                }
                std::vector<long> anchors;
                for (long i = end; i >= 0; i = before[(size_t)i]) anchors.insert(anchors.begin(), i);
                for (long k : anchors)
                    pair(a[(size_t)candidates[(size_t)k].first], b[(size_t)candidates[(size_t)k].second]);
                for (long k : anchors)
                    growInList(a, b, candidates[(size_t)k].first, candidates[(size_t)k].second);
                List subA, subB;
                size_t t = 0;
                for (size_t s = 0; s <= a.size(); s++) {
                    if (s < a.size() && free(a[s])) {
                        subA.push_back(a[s]);
                        continue;
                    }
                    long bound = s < a.size() ? partner[(size_t)a[s]] : -1;
                    for (; t < b.size() && b[t] != bound; t++) subB.push_back(b[t]);
                    matchGap(subA, subB, level + 1);
                    subA.clear(), subB.clear();
                    t++;
                }
                return;
            }
        }
        size_t i = 0, j = 0, u = a.size(), v = b.size();
        while (i < u && j < v && same(a[i], b[j])) pair(a[i], b[j]), i++, j++;
        while (u > i && v > j && same(a[u - 1], b[v - 1])) pair(a[u - 1], b[v - 1]), u--, v--;
        commonSubsequence(List(a.begin() + (long)i, a.begin() + (long)u),
                          List(b.begin() + (long)j, b.begin() + (long)v));
    }

    void matchGaps()
    {
        std::vector<bool> kept((size_t)n + 2, false);
        chooseKept(1, nA, nA + 1, n, kept);
        long prevA = 0, prevB = nA;
        for (long x = 1; x <= nA + 1; x++) {
            if (x <= nA && !kept[(size_t)x]) continue;
            long y = x <= nA ? partner[(size_t)x] : n + 1;
            List a, b;
            for (long s = prevA + 1; s < x; s++)
                if (free(s)) a.push_back(s);
            for (long t = prevB + 1; t < y; t++)
                if (free(t)) b.push_back(t);
            matchGap(a, b, 1);
            prevA = x, prevB = y;
        }
    }

    void colourBlock(long aStart, long aEnd, long bStart, long bEnd)
    {
        int c = 0;
        for (;; c++) {
            bool excluded = (aStart > 1 && fore[(size_t)(aStart - 1)] == c) ||
                            (bStart - 1 > nA && fore[(size_t)(bStart - 1)] == c) ||
                            (bEnd < n && fore[(size_t)(bEnd + 1)] == c);
            if (!excluded) break;
        }
        for (long x = aStart; x <= aEnd; x++) fore[(size_t)x] = c;
        for (long y = bStart; y <= bEnd; y++) fore[(size_t)y] = c;
    }

    void colour()
    {
        long aStart = 0, bStart = 0, bEnd = 0;
        for (long i = 1; i <= nA; i++) {
            long p = partner[(size_t)i];
            if (aStart != 0 && p == bEnd + 1) {
                bEnd = p;
                continue;
            }
            if (aStart != 0) colourBlock(aStart, i - 1, bStart, bEnd);
            aStart = 0;
            if (p != 0) aStart = i, bStart = p, bEnd = p;
        }
        if (aStart != 0) colourBlock(aStart, nA, bStart, bEnd);
    }

    // Appends the lines of one file's stretch from *cursor while `take` holds.
    template <class Take> void appendWhile(long *cursor, long hi, Take take)
    {
        while (*cursor <= hi && take(*cursor)) composite.push_back((*cursor)++);
    }

    void order(long aLo, long aHi, long bLo, long bHi)
    {
        long bestStart = 0, bestLength = 0, runStart = 0, runLength = 0;
        for (long x = aLo; x <= aHi; x++) {
            long p = partner[(size_t)x];
            if (p < bLo || p > bHi) continue;
            if (x == aLo || fore[(size_t)x] != fore[(size_t)(x - 1)] || runLength == 0)
                runStart = x, runLength = 1;
            else
                runLength++;
            if (runLength > bestLength) bestStart = runStart, bestLength = runLength;
        }
        if (bestLength > 0) {
            long s = bestStart, e = bestStart + bestLength - 1;
            order(aLo, s - 1, bLo, partner[(size_t)s] - 1);
            for (long x = s; x <= e; x++) {
                composite.push_back(x);
                back[(size_t)x] = back[(size_t)partner[(size_t)x]] = 7;
            }
            order(e + 1, aHi, partner[(size_t)e] + 1, bHi);
            return;
        }
        long a = aLo, b = bLo;
        while (a <= aHi || b <= bHi) {
            if (interleave)
                while (a <= aHi && b <= bHi && free(a) && free(b))
                    composite.push_back(a++), composite.push_back(b++);
            appendWhile(&a, aHi, [this](long x) { return free(x); });
            appendWhile(&b, bHi, [this](long x) { return free(x); });
            if (a <= aHi) {
                int c = fore[(size_t)a];
                appendWhile(&a, aHi, [this, c](long x) { return fore[(size_t)x] == c; });
            }
            if (b <= bHi) {
                int c = fore[(size_t)b];
                appendWhile(&b, bHi, [this, c](long x) { return fore[(size_t)x] == c; });
            }
        }
    }
};

} // namespace

void modelCompare(const std::string &textA, const std::string &textB, const ModelOptions &options,
                  ModelResult *result)
{
    std::vector<std::string> a = modelLines(textA), b = modelLines(textB);
    Model m;
    m.nA = (long)a.size();
    m.n = m.nA + (long)b.size();
    m.interleave = options.interleave;
    result->lines.assign(1, "");
    result->lines.insert(result->lines.end(), a.begin(), a.end());
    result->lines.insert(result->lines.end(), b.begin(), b.end());
    m.key.assign(1, "");
    for (long x = 1; x <= m.n; x++) {
        m.key.push_back(modelKey(result->lines[(size_t)x], options));
    }
    m.partner.assign((size_t)m.n + 1, 0);
    m.fore.assign((size_t)m.n + 1, 4);
    m.back.assign((size_t)m.n + 1, 0);
    for (long x = 1; x <= m.n; x++) m.back[(size_t)x] = x <= m.nA ? 5 : 6;
    m.pairUnique();
    m.extend();
    if (options.matchRepeated) m.matchGaps();
    m.colour();
    m.order(1, m.nA, m.nA + 1, m.n);
    result->nA = m.nA;
    result->n = m.n;
    result->partner = m.partner;
    result->foreSlot = m.fore;
    result->backSlot = m.back;
    result->composite = m.composite;
}

std::vector<size_t> modelOffsets(const std::string &textA, const std::string &textB,
                                 const std::vector<std::string> &pastes, size_t at)
{
    std::vector<size_t> offsets(1, 0);
    size_t offset = at;
    for (const std::string *text : {&textA, &textB}) {
        for (const std::string &line : modelLines(*text)) {
            offsets.push_back(offset);
            offset += line.size();
        }
        offset++; // the end byte
    }
    for (const std::string &paste : pastes) {
        for (const std::string &line : splitAfterFeeds(paste)) {
            offsets.push_back(offset);
            offset += line.size();
        }
    }
    offsets.push_back(offset);
    return offsets;
}

std::vector<long> modelBoundaryEntries(const std::vector<size_t> &offsets, size_t at)
{
    std::vector<long> entries;
    for (size_t x = 1; x < offsets.size(); x++)
        while ((at + offsets[x]) >> 32 > entries.size()) entries.push_back((long)x);
    return entries;
}
