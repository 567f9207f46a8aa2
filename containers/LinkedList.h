#pragma once

#include <cassert>
#include <utility>

/**
    Doubly linked list that keeps only its count and its last node; values are appended at the
    end and reached by walking back from the last node, so access is cheapest near the end
    (the undo history works there).

    Index 0 is the oldest value. Indices outside 0 to size() - 1 are the caller's fault; debug
    builds stop on them with an assertion.
*/
template <typename T>
class LinkedList
{
public:
    /** One value of the list with its neighbours; the list owns its nodes. */
    struct Node
    {
        T value;
        Node* next;
        Node* previous;
    };

    LinkedList() = default;

    // Lists own their nodes and are never copied; a memberwise copy would free them twice.
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    /** Destroys the nodes from the last to the first. */
    virtual ~LinkedList()
    {
        while (last != nullptr)
        {
            Node* previous = last->previous;
            delete last;
            last = previous;
        }
    }

    int getCount() const noexcept { return count; }

    void add(const T& value)
    {
        Node* node = new Node { value, nullptr, last };

        if (last != nullptr)
            last->next = node;

        last = node;
        ++count;
    }

    T& get(int index) { return nodeAt(index)->value; }
    const T& get(int index) const { return nodeAt(index)->value; }

    /** Unlinks the value at the index and returns it. */
    T removeAt(int index)
    {
        Node* node = nodeAt(index);
        T removed = std::move(node->value);

        if (node->previous != nullptr)
            node->previous->next = node->next;

        if (node->next != nullptr)
            node->next->previous = node->previous;

        --count;

        if (node == last)
            last = node->previous;

        delete node;
        return removed;
    }

private:
    Node* nodeAt(int index) const
    {
        assert(index >= 0 && index < count);

        Node* node = last;

        for (int steps = count - 1 - index; steps > 0; --steps)
            node = node->previous;

        return node;
    }

    int count = 0;
    Node* last = nullptr;
};
