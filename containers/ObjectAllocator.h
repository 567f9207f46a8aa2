#pragma once

/**
    Deletion policy of the owning containers and of the holders of untyped objects.

    Owning containers call destroy(pointer) with their typed pointers; a holder that keeps an
    object as void* stores &ObjectAllocator::destroy<T> beside it as the object's deleter.
    Null pointers are ignored, as delete ignores them.
*/
struct ObjectAllocator
{
    template <typename T>
    static void destroy(T* object)
    {
        delete object;
    }

    template <typename T>
    static void destroy(void* object)
    {
        delete static_cast<T*>(object);
    }
};
