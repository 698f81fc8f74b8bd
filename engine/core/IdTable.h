#pragma once
// A few values by id in one vector. Sounds start and end every few seconds; a table that keeps
// its capacity does that without allocating, where a map would make a node each time.
#include <utility>
#include <vector>

namespace engine {

template <class T>
class IdTable {
public:
    using Entry = std::pair<unsigned, T>;

    explicit IdTable(std::size_t capacity = 16) { m_entries.reserve(capacity); }

    T* find(unsigned id) {
        for (Entry& e : m_entries)
            if (e.first == id) return &e.second;
        return nullptr;
    }
    const T* find(unsigned id) const { return const_cast<IdTable*>(this)->find(id); }
    // Sets the value of id (added after the others when new, so ids given in rising order stay in it).
    T& set(unsigned id, T value) {
        if (T* v = find(id)) return *v = std::move(value);
        m_entries.emplace_back(id, std::move(value));
        return m_entries.back().second;
    }
    bool erase(unsigned id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->first == id) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    // Removes every entry for which drop(id, value) is true, keeping the order of the rest.
    template <class Drop>
    void eraseIf(Drop drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (drop(m_entries[i].first, m_entries[i].second)) continue;
            if (kept != i) m_entries[kept] = std::move(m_entries[i]);
            ++kept;
        }
        m_entries.resize(kept);
    }
    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

}  // namespace engine
