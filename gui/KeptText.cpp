/*
 * Keeps recently drawn text coverage by key, least recently used first to go. A list holds the
 * texts most recent first; a multimap from each key's hash to list iterators finds them, with the
 * full key compared to tell apart equal hashes. A byte total counts the strings and the layer
 * bytes, and keep evicts from the back of the list.
 */
#include "gui/KeptText.h"

#include <cstring>

uint64_t KeptTextCache::hashOf(const KeptTextKey& key)
{
    // FNV-1a over the strings and the numbers' bytes.
    uint64_t hash = 1469598103934665603u;
    auto mix = [&hash](const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211u;
    };
    mix(key.signature.data(), key.signature.size());
    mix(key.text.data(), key.text.size());
    // roundOff becomes 0 or 1 so it is hashed as an int. The arrays are hashed as raw bytes.
    const int ints[4] = {key.renderType, key.alignHorizontal, key.alignVertical, key.roundOff ? 1 : 0};
    mix(ints, sizeof(ints));
    const double doubles[4] = {key.x, key.y, key.ddx, key.ddy};
    mix(doubles, sizeof(doubles));
    return hash;
}

size_t KeptTextCache::bytesOf(const KeptText& text)
{
    size_t bytes = text.key.signature.size() + text.key.text.size();
    for (const KeptTextLayer& layer : text.layers)
        bytes += layer.bytes.size();
    return bytes;
}

const KeptText* KeptTextCache::find(const KeptTextKey& key)
{
    const auto [first, last] = index_.equal_range(hashOf(key));
    for (auto it = first; it != last; ++it)
        if (it->second->key == key)
        {
            // Splice moves the entry to the front without invalidating the iterators the index
            // holds.
            texts_.splice(texts_.begin(), texts_, it->second);
            return &*it->second;
        }
    return nullptr;
}

void KeptTextCache::keep(KeptText text)
{
    bytes_ += bytesOf(text);
    const uint64_t hash = hashOf(text.key);
    texts_.push_front(std::move(text));
    index_.emplace(hash, texts_.begin());
    // At least one text always stays, even one that alone exceeds kMostBytes. Keeping a 257th text
    // evicts the oldest.
    while (texts_.size() > 1 && (texts_.size() > kMostTexts || bytes_ > kMostBytes))
    {
        const auto oldest = std::prev(texts_.end());
        // Among entries with the same hash, only the one pointing at the oldest text is erased.
        const auto [first, last] = index_.equal_range(hashOf(oldest->key));
        for (auto it = first; it != last; ++it)
            if (it->second == oldest)
            {
                index_.erase(it);
                break;
            }
        bytes_ -= bytesOf(*oldest);
        texts_.erase(oldest);
    }
}

void KeptTextCache::clear()
{
    texts_.clear();
    index_.clear();
    bytes_ = 0;
}
